#pragma once

// The sign-in records as values of Qt's meta-type system, so that they can
// travel in signals that are queued or recorded.

#include <home_frame/home_records.h>

#include <QMetaType>

Q_DECLARE_METATYPE(login_def::ThirdLoginType)
