#include "profile_pane/profile_pane.h"

#include "error_hint.h"
#include "profile_pane_form.h"

#include <core_kit/program_folder.h>
#include <core_kit/safe_path.h>
#include <widget_kit/auto_resize.h>
#include <widget_kit/base_round_label.h>
#include <widget_kit/network_tls.h>
#include <widget_kit/plain_tool_tip.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_fit.h>
#include <widget_kit/window_translucency.h>

#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QRegExpValidator>
#include <QSslConfiguration>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

// The big name's row at 100 %.
constexpr int kNameRowHeight = 24;

constexpr int kMaxRemarkLength = 15;
constexpr int kHintGap = 4;
// The room a line edit keeps between its contents box and its text on each
// side, and what it adds to the text's own width (a pixel and the cursor).
constexpr int kLineEditSideMargin = 2;
constexpr int kLineEditTextSlack = 2;

// The height a label that centres its line of text needs so that none of
// the text's ink is cut, and never less than the design's: a 12-pt name in a
// 24-px row lost its top and bottom where the screen draws it at 200 %.
int heightHoldingInk(const QLabel *label, int design)
{
    const QString sample = label->text();
    if (sample.isEmpty())
        return design;
    QTextLayout layout(sample, label->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QPainterPath path;
    path.addText(0, 0, label->font(), sample);
    // The ink, about the baseline, of a line centred in a row of height h
    // starts at (h - ascent - descent) / 2 + ascent + ink.top.
    const QRectF ink = path.boundingRect();
    const qreal above = line.descent() - line.ascent() - 2 * ink.top();
    const qreal below = line.ascent() - line.descent() + 2 * ink.bottom();
    return std::max({design, qCeil(above), qCeil(below)});
}

// The width `field` needs to show `text` whole, without scrolling it.
int widthShowingWhole(const QLineEdit *field, const QString &text)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    const int around = option.rect.width() - contents.width() + margins.left() + margins.right();
    return field->fontMetrics().horizontalAdvance(text) + kLineEditTextSlack + around + 2 * kLineEditSideMargin;
}

} // namespace

ProfilePane::ProfilePane(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::profile_pane>())
{
    ui->setupUi(this);
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("profile_pane")));
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowTitle(tr("Lumora课堂-个人资料"));
    initUI();
    connectInfo();
    setButNoFocus();
    errorHintUI();
    showTypedTextPlainly();
}

void ProfilePane::showTypedTextPlainly()
{
    // Names and contact details are typed by the person shown (or whoever
    // named them): shown as typed, never taken for markup.
    for (QLabel *typed : {ui->label_DisplayNickOrRemark, ui->label_Nick, ui->label_DisplayAccountOrNick,
                          ui->label_DisplayUID, ui->label_DisplayPhone, ui->label_DisplayMailbox, ui->label_DisplayQQ})
        typed->setTextFormat(Qt::PlainText);
}

ProfilePane::~ProfilePane()
{
    delete errorHint;
    if (networkManager) {
        disconnect(networkManager, nullptr, this, nullptr);
        delete networkManager;
    }
}

void ProfilePane::initUI()
{
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint |
                   Qt::FramelessWindowHint);
    WindowTranslucency::setTranslucentBackground(*this);
    setAttribute(Qt::WA_MouseTracking, false);
    ui->label_UID->setText(tr("UID :"));
    ui->label_Phone->setText(tr("号码："));
    ui->label_Mailbox->setText(tr("邮箱："));
    ui->label_QQ->setText(tr("QQ ："));
    ui->pushButton_Modify->setText(tr("修改个人信息"));

    // Letters, digits, "^" and the common CJK ideographs; nothing else can be typed.
    const QRegExp allowed(QStringLiteral("[a-zA-Z0-9\\^\u4e00-\u9fa5]+$"), Qt::CaseSensitive, QRegExp::RegExp);
    ui->lineEdit_ModifyNickOrRemark->setValidator(new QRegExpValidator(allowed, ui->lineEdit_ModifyNickOrRemark));

    // No fixed least width: the layout's, which holds the remark field whole.
    setMinimumHeight(309);
    setMaximumSize(702, 822);
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    if (scale <= 0.0f)
        scale = 1.0f;
    // Its small texts stay in points: the pane grows with them where the
    // screen's DPI enlarges them more than its scale.
    const float factor = factorForPointText(scale);
    window_fit::fit(this, QSize(int(351 * factor), int(411 * factor)), 0, window_fit::Take::SizeOnly);
    // The avatar stays square, so that its circle is not cut.
    ui->label_Head->setFixedSize(int(83 * scale), int(83 * scale));
    if (scale != 1.0f)
        AutoResize::GetInstance()->setAutoResizeFlag(this, 11);
    fitRemarkField();
}

// The remark field shows the longest remark the pane takes, and the one
// character that makes it too long, whole. At the screen's font size that can
// take more than the design's width: the window's layout then widens it.
void ProfilePane::fitRemarkField()
{
    ensurePolished();
    QLineEdit *field = ui->lineEdit_ModifyNickOrRemark;
    const QString longest(kMaxRemarkLength + 1, QChar(0x6211)); // a full-width character
    field->setMinimumWidth(widthShowingWhole(field, longest));
}

void ProfilePane::connectInfo()
{
    connect(ui->pushButton_Quit, SIGNAL(clicked()), this, SLOT(slot_Quit()));
    connect(ui->pushButton_ModifyNickOrRemark, SIGNAL(clicked()), this, SLOT(slot_ModifyNickOrRemark()));
    connect(ui->pushButton_CommitModify, SIGNAL(clicked()), this, SLOT(slot_CommitModify()));
    connect(ui->pushButton_Modify, SIGNAL(clicked()), this, SIGNAL(signal_ProfilePane_ModifySelfInfo()));
}

void ProfilePane::setButNoFocus()
{
    for (QPushButton *button :
         {ui->pushButton_Quit, ui->pushButton_CommitModify, ui->pushButton_ModifyNickOrRemark, ui->pushButton_Modify})
        button->setFocusPolicy(Qt::NoFocus);
}

void ProfilePane::errorHintUI()
{
    errorHint = new ErrorHint(this);
    errorHint->hide();
}

// Showing a profile ----------------------------------------------------------

void ProfilePane::setPersonalInfo(const ProfilePaneHelp::PerWindowInfo &info)
{
    switch (info.type) {
    case 0:
        showSelfWindowData(info);
        break;
    case 1:
        showFriendWindowData(info);
        break;
    case 2:
        showStrangeWindowData(info);
        break;
    default:
        break;
    }
}

void ProfilePane::showProfilePaneUi()
{
    activateWindow();
    raise();
    show();
}

void ProfilePane::setName(const QString &name)
{
    ui->label_DisplayNickOrRemark->setText(name);
    ui->label_Nick->setText(name);
    ui->label_Nick->setToolTip(plainToolTip(name));
    ui->label_Nick->ensurePolished();
    ui->label_Nick->setFixedHeight(heightHoldingInk(ui->label_Nick, kNameRowHeight));
    ui->lineEdit_ModifyNickOrRemark->setText(name);
}

void ProfilePane::showSelfWindowData(const ProfilePaneHelp::PerWindowInfo &info)
{
    ui->stackedWidget_Modify->hide();
    disPlayRemarkOrNick(true, tr("昵称"));
    ui->label_DisplayAccountOrNick->setText(info.account);
    setName(info.nickName.isEmpty() ? info.UID : info.nickName);
    disPlayNomalData(info);
}

void ProfilePane::showFriendWindowData(const ProfilePaneHelp::PerWindowInfo &info)
{
    ui->stackedWidget_Modify->show();
    disPlayRemarkOrNick(false, tr("备注"));
    const QString nick = info.nickName.isEmpty() ? info.UID : info.nickName;
    ui->label_DisplayAccountOrNick->setText(nick);
    setName(info.remark.isEmpty() ? nick : info.remark);
    disPlayNomalData(info);
}

void ProfilePane::showStrangeWindowData(const ProfilePaneHelp::PerWindowInfo &info)
{
    ui->stackedWidget_Modify->hide();
    ui->pushButton_Modify->hide();
    ui->label_AccountOrNick->setText(tr("昵称："));
    const QString nick = info.nickName.isEmpty() ? info.UID : info.nickName;
    ui->label_DisplayAccountOrNick->setText(nick);
    setName(nick);
    disPlayNomalData(info);
    if (info.UID.toLongLong() <= 0)
        ui->label_DisplayUID->setText(tr("飞机票游客"));
}

void ProfilePane::disPlayNomalData(const ProfilePaneHelp::PerWindowInfo &info)
{
    const auto orUnfilled = [this](const QString &value) { return value.isEmpty() ? tr("未填写") : value; };
    ui->label_DisplayUID->setText(info.UID);
    ui->label_DisplayPhone->setText(orUnfilled(info.phone));
    ui->label_DisplayMailbox->setText(orUnfilled(info.mail));
    ui->label_DisplayQQ->setText(orUnfilled(info.QQ));
    loadIcon(QUrl(info.headIcon));
}

void ProfilePane::disPlayRemarkOrNick(bool isSelf, QString what)
{
    ui->label_AccountOrNick->setText(isSelf ? tr("账号：") : tr("昵称："));
    ui->label_ModifyNickOrRemak->setText(what + tr("："));
    ui->label_ModifyText->setText(what + tr("："));
    ui->pushButton_ModifyNickOrRemark->setText(tr("修改") + what);
    ui->pushButton_CommitModify->setText(tr("保存") + what);
    ui->pushButton_Modify->setVisible(isSelf);
}

// The avatar -----------------------------------------------------------------

QString ProfilePane::cacheFolder() const
{
    return QDir(ProgramFolder::path()).filePath(iconDir);
}

void ProfilePane::showAvatar(const QPixmap &picture)
{
    ui->label_Head->setPixmap(picture.scaled(ui->label_Head->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void ProfilePane::loadIcon(QUrl url)
{
    headIconUrl = url;
    const QString folder = cacheFolder();
    QDir().mkpath(folder);
    // The file name comes from outside: it must stay a file inside the cache.
    const QString path = SafePath::childPath(folder, url.fileName());
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        showAvatar(QPixmap(path));
        return;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    if (!networkManager) {
        networkManager = new QNetworkAccessManager(this);
        connect(networkManager, SIGNAL(finished(QNetworkReply *)), this, SLOT(slot_ReplyPixmapLoad(QNetworkReply *)));
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(downloadTlsConfiguration());
    networkManager->get(request);
}

void ProfilePane::slot_ReplyPixmapLoad(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return;
    QPixmap picture;
    if (!picture.loadFromData(reply->readAll()))
        return;
    // Named after the address this reply answered, which may be an older one
    // than the profile shown now.
    const QUrl answered = reply->request().url();
    const QString folder = cacheFolder();
    QDir().mkpath(folder);
    const QString path = SafePath::childPath(folder, answered.fileName());
    if (!path.isEmpty())
        picture.save(path);
    if (answered == headIconUrl)
        showAvatar(picture);
}

// Remarks --------------------------------------------------------------------

void ProfilePane::slot_ModifyNickOrRemark()
{
    ui->stackedWidget_Modify->setCurrentWidget(ui->page_Modify);
    if (errorHint->isVisible())
        errorHint->hide();
}

void ProfilePane::slot_CommitModify()
{
    const QString text = ui->lineEdit_ModifyNickOrRemark->text();
    if (text.size() > kMaxRemarkLength) {
        modifyFail(tr("备注长度不能超过15字符"));
        return;
    }
    const std::string uid = ui->label_DisplayUID->text().toStdString();
    std::string remark = text.toStdString();
    emit signal_ProfilePane_ModifyRemark(uid, remark);
    ui->stackedWidget_Modify->setCurrentWidget(ui->page_Display);
}

void ProfilePane::modifyRemarkSuccess(const QString &uid, const QString &remark)
{
    if (uid != ui->label_DisplayUID->text())
        return;
    setName(remark);
}

void ProfilePane::modifyNickSuccess(const QString &uid, const QString &nick)
{
    if (uid != ui->label_DisplayUID->text())
        return;
    ui->label_DisplayAccountOrNick->setText(nick);
    setName(nick);
}

void ProfilePane::modifyFail(QString text)
{
    // Just under the field it is about, where the window is empty; kept
    // inside the window's right edge.
    errorHint->setText(text);
    QLineEdit *field = ui->lineEdit_ModifyNickOrRemark;
    QPoint place = field->mapToGlobal(QPoint(0, field->height() + kHintGap));
    const int windowRight = mapToGlobal(QPoint(width(), 0)).x();
    place.setX(qMin(place.x(), windowRight - errorHint->width()));
    errorHint->move(place);
    errorHint->show();
}

void ProfilePane::slot_Quit()
{
    ui->stackedWidget_Modify->setCurrentWidget(ui->page_Display);
    close();
}

// Dragging and painting ------------------------------------------------------

void ProfilePane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    movePoint = event->globalPos() - pos();
    event->accept();
    isMove = true;
}

void ProfilePane::mouseMoveEvent(QMouseEvent *event)
{
    if (isMove && event->buttons() != Qt::NoButton) {
        move(event->globalPos() - movePoint);
        event->accept();
    }
}

void ProfilePane::mouseReleaseEvent(QMouseEvent *)
{
    isMove = false;
}

void ProfilePane::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The shared window shadow: a nine-part frame with 20 px borders.
    QPainter painter(this);
    const QPixmap shadow(QDir(ProgramFolder::path()).filePath(QStringLiteral("resources/ui/skin/shadow.png")));
    WindowTranslucency::paintShadow(painter, *this, shadow);
}
