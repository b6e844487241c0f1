#pragma once

// How the adapter shows its modal boxes. The real presenter runs the shared
// message box; tests put in their own and answer without a nested event loop.

#include <lumo_shell/lumo_shell_export.h>

#include <QString>

struct TipRequest
{
    QString message;
    int page = 0; // 0: OK and cancel (a question), 1: a single OK (a notice)
    QString title;
    QString cancelText;
    QString okText;
    bool closeHide = false;
};

class LUMO_SHELL_EXPORT TipPresenter
{
public:
    virtual ~TipPresenter();
    // Shows the box and returns once it is closed: true only when the OK
    // button of page 0 was pressed.
    virtual bool present(const TipRequest &request) = 0;
};

// Runs a BaseTipWindow modally and deletes it afterwards.
class LUMO_SHELL_EXPORT MessageBoxPresenter : public TipPresenter
{
public:
    bool present(const TipRequest &request) override;
};
