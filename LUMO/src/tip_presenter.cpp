/*
 * Turns one tip request into a message box that lives for a single call, and reports the box's OK
 * state once exec() has returned.
 */
#include <lumo_shell/tip_presenter.h>

#include <widget_kit/base_tip_window.h>

#include <memory>

TipPresenter::~TipPresenter() = default;

bool MessageBoxPresenter::present(const TipRequest &request)
{
    // No parent: the box stands alone whatever window is open.
    const auto box = std::make_unique<BaseTipWindow>();
    // An empty title or button text is not passed on, so the box keeps what it was constructed
    // with.
    if (!request.title.isEmpty())
        box->setTitle(request.title);
    if (!request.cancelText.isEmpty())
        box->setCancelText(request.cancelText);
    if (!request.okText.isEmpty())
        box->setOKText(request.okText);
    if (request.closeHide)
        box->setCloseHide();
    box->setPage(request.page);
    box->setMsg(request.message);
    box->exec();
    return box->GetOkPress();
}
