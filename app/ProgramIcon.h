#pragma once
// The program icon (resources/icons/program-<size>.png), decoded only in the
// sizes that are asked for.
#include <QIcon>

QIcon ProgramIcon();

// Gives the application its icon once window has painted itself for the first
// time: on X11 every size of the icon is decoded and sent to the window
// manager, which the first paint need not wait for.
void SetProgramIconAfterFirstPaint(QWidget &window);
