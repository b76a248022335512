/*
 * Gives callers an empty port list without asking the system.
 */
#include "common/CommonFunctions.h"

QStringList GetSerialPorts() {
    return {};
}
