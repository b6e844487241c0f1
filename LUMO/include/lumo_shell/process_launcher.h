#pragma once

// How the shell starts other programs (a new copy of itself, the side
// program). The real launcher starts a detached process; tests record what
// would start.

#include <lumo_shell/lumo_shell_export.h>

#include <QString>
#include <QStringList>

class LUMO_SHELL_EXPORT ProcessLauncher
{
public:
    virtual ~ProcessLauncher();
    // Starts `program` (an absolute path) detached, with `arguments`, in
    // `workingDirectory`; true when it started.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory) = 0;
};

class LUMO_SHELL_EXPORT DetachedProcessLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory) override;
};
