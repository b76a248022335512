/*
 * Draws the widgets in slate and emerald and hands whatever it does not handle to Fusion. Plain
 * colours reach the widgets through standardPalette(), while the draw functions choose borders and
 * fills by state. subControlRect() holds the geometry of combo boxes, spin boxes, scroll bars and
 * group boxes: drawComplexControl() paints into its rectangles and Qt uses the same ones to find
 * what a click hits. The sizes in pixelMetric() and sizeFromContents() leave the room that the tab
 * and button drawing takes up, so they change together. The only state is a cache of arrow
 * pictures for one pixel ratio.
 */
#include "desktop/EmeraldLightSlateStyle.h"

#include "desktop/Pictures.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {
// slate
const QColor Page(0xf8, 0xfa, 0xfc);
const QColor Raised(0xee, 0xf2, 0xf6);
const QColor Window(0xe6, 0xeb, 0xf1);
// Dividers, and the border of disabled buttons and fields.
const QColor Line(0xd5, 0xdd, 0xe6);
// The resting border of buttons, fields, group boxes, tabs and menus.
const QColor Frame(0xa9, 0xb6, 0xc4);
const QColor Muted(0x64, 0x74, 0x8b);
const QColor Text(0x1e, 0x29, 0x3b);
const QColor DisabledText(0x9a, 0xa8, 0xb8);
const QColor DisabledButtonText(0xa3, 0xb0, 0xbf);
const QColor DisabledFill(0xed, 0xf1, 0xf5);
const QColor TabFill(0xdd, 0xe4, 0xeb);
const QColor TabText(0x47, 0x55, 0x69);
const QColor ButtonBottom(0xea, 0xef, 0xf4);
const QColor ScrollGroove(0xf1, 0xf5, 0xf9);
const QColor ScrollHandle(0xb6, 0xc2, 0xcf);
// emerald
const QColor Tint(0xec, 0xfd, 0xf5);
// Behind a lit step or drop-down button and a selected menu bar item; push buttons and tabs under
// the mouse take the paler Tint.
const QColor Hover(0xd1, 0xfa, 0xe5);
const QColor PressedFill(0xa7, 0xf3, 0xd0);
// Not for keyboard focus alone: also the border of a hovered field, the fill of a hovered default
// button and a lit scroll handle.
const QColor Focus(0x10, 0xb9, 0x81);
const QColor Accent(0x05, 0x96, 0x69);
// Besides held buttons, the text of the selected tab, of group box titles and of TDisplayField
// widgets.
const QColor Pressed(0x04, 0x78, 0x57);
const QColor Deep(0x06, 0x5f, 0x46);
const QColor PressedText(0x06, 0x4e, 0x3b);

constexpr int StepWidth = 15; // the drop-down and step buttons
// The gap between the 1 pixel border and the text, in combo boxes and spin boxes respectively.
constexpr int ListPadding = 4, NumberPadding = 3;
constexpr int ScrollBarWidth = 12, ScrollHandleMinimum = 20;

// Indexes PicturePaths, PictureSizes and the pictures_ cache, so order and count must match in all
// of them; a seventh picture also needs a larger pictures_ array.
enum Picture { ListArrow, ListArrowOff, StepUp, StepUpOff, StepDown, StepDownOff };
const char *const PicturePaths[] = {
    ":/themes/emerald-light-slate/list-arrow.png",
    ":/themes/emerald-light-slate/list-arrow-disabled.png",
    ":/themes/emerald-light-slate/step-up.png",
    ":/themes/emerald-light-slate/step-up-disabled.png",
    ":/themes/emerald-light-slate/step-down.png",
    ":/themes/emerald-light-slate/step-down-disabled.png",
};
// In logical pixels; picture() multiplies them by the pixel ratio.
const QSize PictureSizes[] = {{8, 4}, {8, 4}, {6, 3}, {6, 3}, {6, 3}, {6, 3}};

// A rounded frame on whole pixels: the border line runs through pixel centres.
void roundedFrame(QPainter *p, const QRect &r, qreal radius, const QColor &border,
                  const QBrush &fill) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    // An invalid border colour, as from QColor(), means a fill without a line.
    p->setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    p->setBrush(fill);
    // Half a pixel in on each side: a rectangle 10 pixels wide gets its line at 0.5 and 9.5, so
    // the 1 pixel pen fills columns 0 and 9 exactly instead of blurring over two.
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p->restore();
}

// Disabled is tested first, so a disabled field stays grey under the mouse. State_On is how a
// combo box reports that its list is open.
QColor fieldBorder(const QStyleOption *o) {
    if (!(o->state & QStyle::State_Enabled))
        return Line;
    if (o->state & (QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_On))
        return Focus;
    return Frame;
}

bool enabled(const QStyleOption *o) {
    return o->state & QStyle::State_Enabled;
}
} // namespace

// QProxyStyle takes ownership of the Fusion style created here.
EmeraldLightSlateStyle::EmeraldLightSlateStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("Emerald Light Slate"));
}

QStringList EmeraldLightSlateStyle::pictures() {
    QStringList paths;
    for (const char *path : PicturePaths)
        paths << QString::fromLatin1(path);
    return paths;
}

// Returns a reference into the cache. A call with another ratio replaces the picture behind it, so
// callers draw it at once rather than keep it. Without a widget the ratio is 1.
const QPixmap &EmeraldLightSlateStyle::picture(int index, const QWidget *widget) const {
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // One ratio is cached at a time; picturesRatio_ starts at 0, so the first call comes through
    // here too. Windows on screens with different ratios make each other's pictures load again.
    if (ratio != picturesRatio_) {
        for (QPixmap &p : pictures_)
            p = QPixmap();
        picturesRatio_ = ratio;
    }
    QPixmap &p = pictures_[index];
    if (p.isNull()) {
        // The render for 1x or 2x, scaled for the ratios between and beyond.
        const QSize size = PictureSizes[index] * ratio;
        p = RenderedPicture(QString::fromLatin1(PicturePaths[index]), ratio);
        // Both sizes count device pixels. At ratio 1.5 a 6 by 3 step arrow becomes 9 by 5, as 4.5
        // rounds up. The ratio is set on the finished pixmap, which then draws at about 6 by 3
        // logical pixels again.
        if (p.size() != size)
            p = p.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.setDevicePixelRatio(ratio);
    }
    return p;
}

QPalette EmeraldLightSlateStyle::standardPalette() const {
    QPalette p;
    // Setting a role without naming a group sets it for Active, Inactive and Disabled alike.
    auto all = [&p](QPalette::ColorRole role, const QColor &c) { p.setColor(role, c); };
    all(QPalette::Window, Window);
    all(QPalette::WindowText, Text);
    all(QPalette::Base, Qt::white);
    all(QPalette::AlternateBase, Page);
    all(QPalette::Text, Text);
    all(QPalette::Button, Raised);
    all(QPalette::ButtonText, Text);
    all(QPalette::BrightText, Qt::white);
    all(QPalette::Light, Qt::white);
    all(QPalette::Midlight, Page);
    all(QPalette::Mid, Frame);
    all(QPalette::Dark, Muted);
    all(QPalette::Shadow, TabText);
    all(QPalette::Highlight, Accent);
    all(QPalette::HighlightedText, Qt::white);
    all(QPalette::Link, Accent);
    all(QPalette::ToolTipBase, Text);
    all(QPalette::ToolTipText, Page);
    all(QPalette::PlaceholderText, Muted);
    // The Disabled colours must come after the calls above, which would overwrite them. Roles not
    // repeated here, such as Highlight, look the same when disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        p.setColor(QPalette::Disabled, role, DisabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, DisabledButtonText);
    p.setColor(QPalette::Disabled, QPalette::Base, DisabledFill);
    p.setColor(QPalette::Disabled, QPalette::Button, DisabledFill);
    return p;
}

// The incoming palette is discarded, so none of its colours survive.
void EmeraldLightSlateStyle::polish(QPalette &palette) {
    palette = standardPalette();
}

void EmeraldLightSlateStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    // The Controller Info fields show the controller's own data in the accent.
    if (widget->inherits("TDisplayField")) {
        // Only Active and Inactive change, so a disabled field keeps its disabled text colour.
        // inherits() compares the class name as text: renaming the class would drop the colour
        // without a compile error.
        QPalette p = widget->palette();
        p.setColor(QPalette::Active, QPalette::WindowText, Pressed);
        p.setColor(QPalette::Inactive, QPalette::WindowText, Pressed);
        widget->setPalette(p);
    } else if (widget->inherits("QMessageBox")) {
        // Message boxes get the lighter Page behind their text instead of Window.
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, Page);
        widget->setPalette(p);
    }
}

void EmeraldLightSlateStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                           QPainter *painter, const QWidget *widget) const {
    const QRect r = option->rect;
    switch (element) {
    // The tests run in order of precedence: disabled, default, down, hover, rest. A default button
    // keeps a solid emerald fill and only changes its shade. CE_PushButtonLabel chooses the text
    // colour in the same order, so the two must change together or text may lose its contrast.
    case PE_PanelButtonCommand: {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton);
        // State_On keeps a checked button looking pressed after the mouse is released.
        const bool down = option->state & (State_Sunken | State_On);
        const bool hover = option->state & State_MouseOver;
        QColor border = Frame;
        QBrush fill;
        if (!enabled(option)) {
            border = Line;
            fill = DisabledFill;
        } else if (isDefault) {
            border = Pressed;
            fill = down ? Pressed : hover ? Focus : Accent;
        } else if (down) {
            border = Pressed;
            fill = PressedFill;
        } else if (hover) {
            border = Focus;
            fill = Tint;
        } else {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, ButtonBottom);
            fill = g;
            // Focus recolours the border of a resting button only; in the branches above, the
            // border already shows another state.
            if (option->state & State_HasFocus)
                border = Accent;
        }
        roundedFrame(painter, r, 4, border, fill);
        return;
    }
    case PE_FrameFocusRect:
        // A button shows its focus in its border.
        if (qobject_cast<const QAbstractButton *>(widget))
            return;
        // Other widgets, and calls without a widget, get the base style's focus rectangle.
        break;
    case PE_FrameGroupBox:
        roundedFrame(painter, r, 4, Frame, Qt::NoBrush);
        return;
    case PE_FrameTabWidget: {
        painter->fillRect(r, Page);
        painter->save();
        painter->setPen(Frame);
        // With a 1 pixel pen drawRect() covers one column and one row more than the rectangle's
        // size. Taking one off keeps a frame 100 pixels wide within columns 0 to 99. The menu,
        // drop-down and tooltip frames below do the same.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    // Draws no base line under the tabs; the frame from PE_FrameTabWidget already gives the page
    // its top edge.
    case PE_FrameTabBarBase:
        return;
    case PE_PanelMenu:
    case PE_FrameMenu:
        painter->fillRect(r, Qt::white);
        painter->save();
        painter->setPen(Frame);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    case PE_Frame:
        // The open list of a drop-down carries the focus colour.
        if (widget && widget->inherits("QComboBoxPrivateContainer")) {
            // The container is a private class of Qt, so it can be recognised only by its name.
            // Other frames go on to the base style.
            painter->save();
            painter->setPen(Focus);
            painter->drawRect(r.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        break;
    case PE_PanelTipLabel:
        // The same colour as ToolTipBase in the palette, so that ToolTipText, which is nearly
        // white, stays readable on it.
        painter->fillRect(r, Text);
        painter->save();
        painter->setPen(Accent);
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    // Left empty because CE_MenuBarItem and CE_MenuBarEmptyArea fill the bar's background
    // themselves.
    case PE_PanelMenuBar:
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void EmeraldLightSlateStyle::drawControl(ControlElement element, const QStyleOption *option,
                                         QPainter *painter, const QWidget *widget) const {
    switch (element) {
    case CE_PushButtonLabel:
        if (const auto *b = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            // The option is const, so a copy carries the text colour to the base style, which
            // still lays out the text and icon. A disabled button passes through unchanged and
            // takes the palette's Disabled colour.
            QStyleOptionButton o(*b);
            if (enabled(option)) {
                QColor c = Text;
                if (b->features & QStyleOptionButton::DefaultButton)
                    c = Qt::white;
                else if (option->state & (State_Sunken | State_On))
                    c = PressedText;
                else if (option->state & State_MouseOver)
                    c = Deep;
                o.palette.setColor(QPalette::ButtonText, c);
            }
            QProxyStyle::drawControl(element, &o, painter, widget);
            return;
        }
        break;
    case CE_MenuBarEmptyArea:
        painter->fillRect(option->rect, Page);
        painter->save();
        painter->setPen(Line);
        painter->drawLine(option->rect.bottomLeft(), option->rect.bottomRight());
        painter->restore();
        return;
    case CE_MenuBarItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            painter->fillRect(option->rect, Page);
            const bool selected = option->state & State_Selected;
            const bool down = option->state & State_Sunken;
            QColor textColour = Text;
            if (selected && enabled(option)) {
                // The empty QColor leaves out the border: this is a plain rounded patch, one pixel
                // short of the item at top and bottom. An open or held item turns solid Accent and
                // needs the white text chosen below.
                roundedFrame(painter, option->rect.adjusted(0, 1, 0, -1), 3, QColor(),
                             down ? Accent : Hover);
                textColour = down ? QColor(Qt::white) : Deep;
            } else if (!enabled(option)) {
                textColour = DisabledText;
            }
            int flags =
                Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
            // The text "&File" appears as File either way; this flag only drops the underline
            // below the F when the base style asks for none.
            if (!styleHint(SH_UnderlineShortcut, item, widget))
                flags |= Qt::TextHideMnemonic;
            painter->save();
            painter->setPen(textColour);
            painter->drawText(option->rect, flags, item->text);
            painter->restore();
            return;
        }
        break;
    case CE_TabBarTabShape:
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
            const bool selected = tab->state & State_Selected;
            // The 2 pixels off the right are the gap to the next tab, and the 3 off the top let
            // unselected tabs stand lower. sizeFromContents() adds the same 2 and 3. A tab of 80
            // by 24 is thus drawn 78 wide, and 24 high if selected, 21 if not.
            QRect r = tab->rect.adjusted(0, 0, -2, 0);
            if (!selected)
                r.setTop(r.top() + 3);
            const QColor fill = selected ? Page : (tab->state & State_MouseOver) ? Tint : TabFill;
            QPainterPath path;
            // The path stays open at the bottom and ends half a pixel below the tab. Filling
            // closes it by itself, but the pen draws no line there, so the selected tab runs into
            // the page, which has the same colour. The round corners are at the top whatever the
            // tab's shape option says, which suits tabs above their page.
            const QRectF f = QRectF(r).adjusted(0.5, 0.5, -0.5, 0.5);
            path.moveTo(f.bottomLeft());
            path.lineTo(f.left(), f.top() + 4);
            path.quadTo(f.topLeft(), QPointF(f.left() + 4, f.top()));
            path.lineTo(f.right() - 4, f.top());
            path.quadTo(f.topRight(), QPointF(f.right(), f.top() + 4));
            path.lineTo(f.bottomRight());
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(QPen(Frame, 1));
            painter->setBrush(fill);
            painter->drawPath(path);
            if (selected) {
                // The accent bar along the top of the page shown.
                QPainterPath bar;
                // A rounded bar 6 pixels high, clipped to its upper 3: the top corners stay round
                // and the lower edge is straight. The restore() below also removes the clip.
                bar.addRoundedRect(QRectF(r.left(), r.top(), r.width(), 6), 4, 4);
                painter->setClipRect(QRect(r.left(), r.top(), r.width(), 3));
                painter->setPen(Qt::NoPen);
                painter->setBrush(Accent);
                painter->drawPath(bar);
            }
            painter->restore();
            return;
        }
        break;
    case CE_TabBarTabLabel:
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
            QStyleOptionTab o(*tab);
            const bool selected = tab->state & State_Selected;
            // Fits the label to the shape from CE_TabBarTabShape: the gap at the right is left
            // out, and the top moves down by 3 for a lowered tab, or by 2 to make room for the
            // accent bar.
            o.rect = tab->rect.adjusted(0, selected ? 2 : 3, -2, 0);
            const QColor c = selected ? Pressed : (tab->state & State_MouseOver) ? Deep : TabText;
            // Set in both roles, so the colour holds whichever of them the base style uses for the
            // label.
            o.palette.setColor(QPalette::WindowText, c);
            o.palette.setColor(QPalette::ButtonText, c);
            QProxyStyle::drawControl(element, &o, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void EmeraldLightSlateStyle::drawComplexControl(ComplexControl control,
                                                const QStyleOptionComplex *option,
                                                QPainter *painter, const QWidget *widget) const {
    switch (control) {
    case CC_ComboBox:
        if (qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            const QRect r = option->rect;
            // Painted from back to front: a fill without border, the flat button, the divider,
            // then the border without fill. The border must follow the button, whose square
            // corners would otherwise cut into the rounded ones. The text is not drawn here; Qt
            // paints the label as a separate element.
            roundedFrame(painter, r, 3, QColor(), enabled(option) ? Qt::white : DisabledFill);
            const QRect button = subControlRect(control, option, SC_ComboBoxArrow, widget);
            const bool lit = enabled(option) && (option->state & (State_MouseOver | State_On));
            painter->fillRect(button, lit ? Hover : Raised);
            painter->setPen(Line);
            painter->drawLine(button.topLeft() - QPoint(1, 0), button.bottomLeft() - QPoint(1, 0));
            roundedFrame(painter, r, 3, fieldBorder(option), Qt::NoBrush);
            const QPixmap &arrow = picture(enabled(option) ? ListArrow : ListArrowOff, widget);
            const QSize size = arrow.deviceIndependentSize().toSize();
            painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, button),
                                arrow);
            return;
        }
        break;
    case CC_SpinBox:
        if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
            const QRect r = option->rect;
            roundedFrame(painter, r, 3, QColor(), enabled(option) ? Qt::white : DisabledFill);
            // Ties each button to the flag that allows its step and to its two pictures, so one
            // loop draws both.
            const struct {
                SubControl sub;
                QAbstractSpinBox::StepEnabledFlag step;
                Picture on, off;
            } buttons[] = {
                {SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, StepUp, StepUpOff},
                {SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, StepDown, StepDownOff}};
            for (const auto &b : buttons) {
                const QRect area = subControlRect(control, option, b.sub, widget);
                // The state flags describe the whole spin box; activeSubControls narrows them to
                // the one button being pointed at or pressed.
                const bool active = enabled(option) && (spin->activeSubControls & b.sub);
                QColor fill = Raised;
                if (active && (option->state & State_Sunken))
                    fill = PressedFill;
                else if (active && (option->state & State_MouseOver))
                    fill = Hover;
                painter->fillRect(area, fill);
                // When the value can go no higher, StepUpEnabled is missing and the up arrow takes
                // its Off picture, while the down arrow stays as it was.
                const bool can = enabled(option) && (spin->stepEnabled & b.step);
                const QPixmap &arrow = picture(can ? b.on : b.off, widget);
                const QSize size = arrow.deviceIndependentSize().toSize();
                painter->drawPixmap(
                    QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area), arrow);
            }
            // One divider serves both buttons and stops short of the top and bottom border lines.
            const QRect up = subControlRect(control, option, SC_SpinBoxUp, widget);
            painter->setPen(Line);
            painter->drawLine(up.left() - 1, r.top() + 1, up.left() - 1, r.bottom() - 1);
            roundedFrame(painter, r, 3, fieldBorder(option), Qt::NoBrush);
            return;
        }
        break;
    case CC_ScrollBar:
        // A groove and a rounded handle, no step buttons.
        if (qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            painter->fillRect(option->rect, ScrollGroove);
            const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
            const bool lit = (option->activeSubControls & SC_ScrollBarSlider) &&
                             (option->state & (State_MouseOver | State_Sunken));
            // Drawn 2 pixels smaller on each side than the area that reacts to the mouse. A bar 12
            // pixels wide leaves 8, so a radius of 4 rounds the ends fully.
            roundedFrame(painter, handle.adjusted(2, 2, -2, -2), 4, QColor(),
                         lit ? Focus : ScrollHandle);
            return;
        }
        break;
    case CC_GroupBox:
        if (const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option)) {
            const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
            QRect frame = option->rect;
            // The frame starts at half the label's height, so its top line runs level with the
            // middle of the title.
            frame.setTop(label.center().y());
            roundedFrame(painter, frame, 4, Frame, Qt::NoBrush);
            if (!box->text.isEmpty()) {
                // Covers the frame line behind the title, so it must come after the frame. Without
                // a title the line stays unbroken.
                painter->fillRect(label, Window);
                painter->save();
                painter->setPen(enabled(option) ? Pressed : DisabledText);
                painter->drawText(label.adjusted(1, 0, -1, 0),
                                  Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                  box->text);
                painter->restore();
            }
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect EmeraldLightSlateStyle::subControlRect(ComplexControl control,
                                             const QStyleOptionComplex *option, SubControl sub,
                                             const QWidget *widget) const {
    const QRect r = option->rect;
    switch (control) {
    case CC_ComboBox:
        switch (sub) {
        case SC_ComboBoxArrow:
            // The column at r.right() is left to the border. In a field 100 pixels wide starting
            // at 0, the button takes columns 84 to 98 and the divider is drawn in 83.
            return QRect(r.right() - StepWidth, r.top() + 1, StepWidth, r.height() - 2);
        case SC_ComboBoxEditField:
            // In the same field the text area covers columns 5 to 82, ending just before the
            // divider.
            return r.adjusted(1 + ListPadding, 1, -(StepWidth + 2), -1);
        case SC_ComboBoxFrame:
        case SC_ComboBoxListBoxPopup:
            return r;
        default:
            break;
        }
        break;
    case CC_SpinBox: {
        // The height inside the border, halved. At a height of 23 that is 21, so the up button
        // gets 10 rows and the down button the remaining 11, with no gap between them.
        const int half = (r.height() - 2) / 2;
        switch (sub) {
        case SC_SpinBoxUp:
            return QRect(r.right() - StepWidth, r.top() + 1, StepWidth, half);
        case SC_SpinBoxDown:
            return QRect(r.right() - StepWidth, r.top() + 1 + half, StepWidth,
                         r.height() - 2 - half);
        case SC_SpinBoxEditField:
            return r.adjusted(1 + NumberPadding, 1, -(StepWidth + 2), -1);
        case SC_SpinBoxFrame:
            return r;
        default:
            break;
        }
        break;
    }
    case CC_ScrollBar:
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            const bool across = bar->orientation == Qt::Horizontal;
            const int length = across ? r.width() : r.height();
            const int range = bar->maximum - bar->minimum;
            // The handle takes the share of the groove that one page has of the whole content.
            // With a length of 200, a range of 300 and a page step of 100 it is 200 * 100 / 400 =
            // 50. The product is 64 bits wide because large documents could overflow an int. With
            // nothing to scroll, the handle fills the groove.
            int handle =
                range > 0 ? int(qint64(length) * bar->pageStep / (range + bar->pageStep)) : length;
            // The lower bound is itself limited to length: std::clamp needs a lower bound no
            // greater than the upper one, and a groove may be shorter than 20 pixels.
            handle = std::clamp(handle, std::min(ScrollHandleMinimum, length), length);
            // Maps the value onto the free part of the groove. In the example 150 pixels are free,
            // so a position halfway along the range gives 75 and the handle covers 75 to 124.
            const int at = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                   length - handle, bar->upsideDown);
            const QRect slider = across ? QRect(r.left() + at, r.top(), handle, r.height())
                                        : QRect(r.left(), r.top() + at, r.width(), handle);
            switch (sub) {
            case SC_ScrollBarGroove:
                return r;
            case SC_ScrollBarSlider:
                return slider;
            // The two page areas fill the groove on either side of the handle without overlap: 0
            // to 74 and 125 to 199 in the example.
            case SC_ScrollBarSubPage:
                return across ? QRect(r.left(), r.top(), at, r.height())
                              : QRect(r.left(), r.top(), r.width(), at);
            case SC_ScrollBarAddPage:
                return across ? QRect(slider.right() + 1, r.top(), r.right() - slider.right(),
                                      r.height())
                              : QRect(r.left(), slider.bottom() + 1, r.width(),
                                      r.bottom() - slider.bottom());
            // Empty rectangles, since this scroll bar has no step buttons to draw or click.
            case SC_ScrollBarAddLine:
            case SC_ScrollBarSubLine:
            case SC_ScrollBarFirst:
            case SC_ScrollBarLast:
                return QRect();
            default:
                break;
            }
        }
        break;
    case CC_GroupBox:
        if (const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option)) {
            const QFontMetrics fm = widget ? widget->fontMetrics() : option->fontMetrics;
            // The 2 extra pixels match the inset of 1 on each side with which drawComplexControl()
            // draws the title.
            const QRect label(r.left() + 8, r.top(), fm.horizontalAdvance(box->text) + 2,
                              fm.height());
            switch (sub) {
            case SC_GroupBoxLabel:
                return label;
            case SC_GroupBoxFrame:
                return r.adjusted(0, label.center().y(), 0, 0);
            case SC_GroupBoxContents:
                return r.adjusted(1, label.bottom() + 1, -1, -1);
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QRect EmeraldLightSlateStyle::subElementRect(SubElement element, const QStyleOption *option,
                                             const QWidget *widget) const {
    // Less padding than sizeFromContents() adds, so the label has some room to spare.
    if (element == SE_PushButtonContents)
        return option->rect.adjusted(7, 2, -7, -2);
    return QProxyStyle::subElementRect(element, option, widget);
}

int EmeraldLightSlateStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                        const QWidget *widget) const {
    switch (metric) {
    case PM_TabBarTabHSpace:
        return 22;
    case PM_TabBarTabVSpace:
        return 3;
    // No shift by the base style: the tab drawing above already moves the label of a lowered tab.
    case PM_TabBarTabShiftVertical:
    case PM_TabBarTabShiftHorizontal:
        return 0;
    // Tabs and page overlap by one pixel, which lets the selected tab cover the page's top line.
    case PM_TabBarBaseOverlap:
        return 1;
    case PM_MenuBarVMargin:
        return 1;
    case PM_MenuBarHMargin:
        return 2;
    case PM_MenuBarPanelWidth:
    case PM_MenuBarItemSpacing:
        return 0;
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuVMargin:
        return 3;
    // The 1 pixel border that subControlRect() leaves free around these fields.
    case PM_ComboBoxFrameWidth:
    case PM_SpinBoxFrameWidth:
        return 1;
    case PM_ToolTipLabelFrameWidth:
        return 3;
    case PM_ScrollBarExtent:
        return ScrollBarWidth;
    // The same minimum as in subControlRect(), so both must keep using this constant.
    case PM_ScrollBarSliderMin:
        return ScrollHandleMinimum;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int EmeraldLightSlateStyle::styleHint(StyleHint hint, const QStyleOption *option,
                                      const QWidget *widget, QStyleHintReturn *ret) const {
    switch (hint) {
    case SH_ComboBox_Popup:
        // The drop-down opens as a list below the field.
        return 0;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, ret);
}

QSize EmeraldLightSlateStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                               const QSize &size, const QWidget *widget) const {
    switch (type) {
    // Replaces the base style's padding with 9 pixels at each side and 3 above and below.
    case CT_MenuBarItem:
        return size + QSize(18, 6);
    case CT_TabBarTab:
        // Room for the gap between tabs and for the lower tabs' offset.
        return size + QSize(2, 3);
    // Narrow labels count as 64 wide, so short buttons come out equal. Contents of 40 by 16 give a
    // button of 90 by 24, of which subElementRect() leaves 76 by 20 for the label.
    case CT_PushButton:
        return QSize(std::max(size.width(), 64) + 26, size.height() + 8);
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
