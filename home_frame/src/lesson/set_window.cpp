/*
 * Builds the settings panel and the dark mask that goes with it, and turns what the user does
 * there into signals. The constructor creates the widgets, enlarges them where the screen calls
 * for it and then connects them, so the later steps can rely on the member pointers being set.
 * Device lists, versions and feedback results come in through the setters, which write straight
 * into the widgets; the version label doubles as the record a newer version is compared with.
 * Submitting feedback disables the button, and the timer started by the result hides the message
 * and enables the button again.
 */
#include "lesson/set_window.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/base_combo_box.h>
#include <widget_kit/base_line_edit.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/simple_text_edit.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_translucency.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The name is converted with fromLatin1, so it has to stay plain ASCII. It lets a style sheet
// address one line apart from the others.
QFrame *separator(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);
    line->setFixedHeight(1);
    return line;
}

// The Fixed vertical policy keeps the gap at `height` pixels however tall the panel gets; the 20
// is only a width hint. The layout that receives the item owns it, so each gap needs a call of its
// own.
QSpacerItem *gap(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

} // namespace

SetWindow::SetWindow(QWidget *parent)
    : BaseWidget(parent)
{
    // The sheet comes before the children: under the lesson page, whose own
    // sheet is already set, a sheet set after them never reached the buttons.
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("set_window")));
    // Has to come before the rest of the constructor: the widget members are null until it has
    // run.
    setupUi();
    growWithScreen();
    // The placeholder set in retranslateUi names the same 30 characters, so the two change
    // together.
    lineEdit_Title->setMaxLength(30);
    textEdit_content->SetTextMaxLength(300);
    // retranslateUi has already given this label the success text, so it would show a result
    // before anything was submitted.
    label_feedback_->hide();
    stackedWidget_Version->setCurrentIndex(0);
    // Only created here. setFeedbackResult starts it with the interval set at that moment, so
    // setResultInterval also works after construction.
    m_pResultTimer = new QTimer(this);
    connect(m_pResultTimer, &QTimer::timeout, this, &SetWindow::slot_timeout);

    connect(pushButton_Inspect, &QPushButton::clicked, this, &SetWindow::slot_SetWindow_Inspect);
    connect(pushButton_Download, &QPushButton::clicked, this, &SetWindow::slot_SetWindow_Download);
    // currentTextChanged also fires when code changes the selection, so filling a box through
    // fillDevices can send the device signals just as a choice by the user does.
    connect(comboBox_Mic, &QComboBox::currentTextChanged, this, &SetWindow::slot_SetWindow_Mic);
    connect(comboBox_Play, &QComboBox::currentTextChanged, this, &SetWindow::slot_SetWindow_Play);
    connect(pushButton_ok_, &QPushButton::clicked, this, &SetWindow::slot_feedback_ok);
    connect(lineEdit_Title, &QLineEdit::textChanged, this, &SetWindow::slot_TipHide);
    connect(textEdit_content, &QTextEdit::textChanged, this, &SetWindow::slot_TipHide);
    // These two act as plain buttons: clicked fires on a press even when the radio button is
    // already checked, so the same entry can be opened again, which toggled would not report.
    connect(btncontactUs, &QRadioButton::clicked, this, &SetWindow::signal_setwindow_contactUs);
    connect(btnhelper, &QRadioButton::clicked, this, &SetWindow::signal_setwindow_helper);
    AutoResize::GetInstance()->setAutoResizeFlag(this, 3);
}

// Builds one scrolling column of three blocks: devices and version, feedback, then the help and
// contact entries. Widgets used later go into members, while layouts and plain containers stay
// local and belong to their parents. The texts come last, through retranslateUi, which needs all
// the labelled widgets to exist.
void SetWindow::setupUi()
{
    setObjectName(QStringLiteral("SetWindow"));
    resize(289, 722);
    setMinimumSize(289, 178);
    setMaximumWidth(289);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    // Made without a parent; setWidget at the end of this method hands it to the scroll area,
    // after its layout has been installed and filled.
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 288, 720);
    scrollAreaWidgetContents->setMaximumWidth(288);
    QWidget *contents = scrollAreaWidgetContents;
    auto *column = new QVBoxLayout(contents);
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(2);
    column->setContentsMargins(15, 0, 15, 0);

    QFont yahei(QStringLiteral("Microsoft YaHei"));
    // Sets the font family but no size, which leaves the size to the style sheet.
    const auto makeLabel = [&](QWidget *parent, const char *name) {
        auto *result = new QLabel(parent);
        result->setObjectName(QString::fromLatin1(name));
        result->setFont(yahei);
        return result;
    };

    // Devices and version.
    auto *top = new QWidget(contents);
    top->setObjectName(QStringLiteral("widget_2"));
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setObjectName(QStringLiteral("verticalLayout"));
    topColumn->setSpacing(0);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->addItem(gap(25));
    auto *titleRow = new QHBoxLayout;
    label = makeLabel(top, "label");
    label->setMinimumSize(64, 14);
    label->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(label);
    titleRow->addStretch();
    topColumn->addLayout(titleRow);
    topColumn->addItem(gap(5));
    topColumn->addWidget(separator(top, "line_5"));
    topColumn->addItem(gap(15));
    // Takes the member pointers by reference and assigns them, so the caption and the box exist
    // only after the call. Each call appends to topColumn, which makes the order of the calls the
    // order on screen.
    const auto deviceRow = [&](QLabel *&caption, const char *captionName, BaseComboBox *&box, const char *boxName) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->setContentsMargins(15, 0, 39, 0);
        caption = makeLabel(top, captionName);
        caption->setFixedWidth(60);
        box = new BaseComboBox(top);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setFixedSize(170, 30);
        box->setEditable(false);
        box->setFont(yahei);
        box->setCursor(Qt::PointingHandCursor);
        row->addWidget(caption);
        row->addWidget(box);
        topColumn->addLayout(row);
    };
    deviceRow(label_Mic, "label_Mic", comboBox_Mic, "comboBox_Mic");
    topColumn->addItem(gap(20));
    deviceRow(label_Play, "label_Play", comboBox_Play, "comboBox_Play");
    topColumn->addItem(gap(20));
    topColumn->addWidget(separator(top, "line_4"));
    topColumn->addItem(gap(35));
    auto *versionRow = new QHBoxLayout;
    label_numbel = makeLabel(top, "label_numbel");
    label_numbel->setMinimumSize(50, 14);
    label_Version = makeLabel(top, "label_Version");
    label_Version->setMinimumWidth(10);
    versionRow->addStretch();
    versionRow->addWidget(label_numbel);
    versionRow->addWidget(label_Version);
    versionRow->addStretch();
    topColumn->addLayout(versionRow);
    topColumn->addItem(gap(20));
    auto *stackRow = new QHBoxLayout;
    stackRow->setSpacing(0);
    stackRow->setSizeConstraint(QLayout::SetFixedSize);
    stackedWidget_Version = new QStackedWidget(top);
    stackedWidget_Version->setObjectName(QStringLiteral("stackedWidget_Version"));
    stackedWidget_Version->setMinimumWidth(222);
    stackedWidget_Version->setMaximumHeight(34);
    // The two pages have no parent until addWidget hands them to the stack, which numbers them in
    // the order they are added: 0 for checking, 1 for downloading. The constructor and
    // setLatestVersion select them by these numbers.
    auto *checkPage = new QWidget;
    checkPage->setObjectName(QStringLiteral("page"));
    auto *checkGrid = new QGridLayout(checkPage);
    checkGrid->setContentsMargins(0, 0, 0, 0);
    pushButton_Inspect = new QPushButton(checkPage);
    pushButton_Inspect->setObjectName(QStringLiteral("pushButton_Inspect"));
    pushButton_Inspect->setMinimumSize(222, 34);
    pushButton_Inspect->setCursor(Qt::PointingHandCursor);
    checkGrid->addWidget(pushButton_Inspect);
    auto *downloadPage = new QWidget;
    downloadPage->setObjectName(QStringLiteral("page_2"));
    auto *downloadGrid = new QGridLayout(downloadPage);
    downloadGrid->setContentsMargins(0, 0, 0, 0);
    pushButton_Download = new QPushButton(downloadPage);
    pushButton_Download->setObjectName(QStringLiteral("pushButton_Download"));
    pushButton_Download->setMinimumHeight(34);
    QFont download(QStringLiteral("微软雅黑"));
    download.setPointSize(10);
    pushButton_Download->setFont(download);
    pushButton_Download->setCursor(Qt::PointingHandCursor);
    downloadGrid->addWidget(pushButton_Download);
    stackedWidget_Version->addWidget(checkPage);
    stackedWidget_Version->addWidget(downloadPage);
    stackRow->addStretch();
    stackRow->addWidget(stackedWidget_Version);
    stackRow->addStretch();
    topColumn->addLayout(stackRow);
    topColumn->addItem(gap(34));
    // The second arguments are stretch factors that share out the spare height: 303 for this block
    // against 258 for the feedback block, 29 for the entries and 37 for the empty end.
    column->addWidget(top, 303);
    column->addWidget(separator(contents, "line_6"), 1);

    // Feedback.
    widget_feedback = new QWidget(contents);
    widget_feedback->setObjectName(QStringLiteral("widget_feedback"));
    auto *feedbackRow = new QHBoxLayout(widget_feedback);
    feedbackRow->setObjectName(QStringLiteral("horizontalLayout_8"));
    feedbackRow->setContentsMargins(0, 0, 0, 0);
    auto *feedbackColumn = new QVBoxLayout;
    feedbackColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    feedbackColumn->setSpacing(9);
    feedbackColumn->addItem(gap(16));
    auto *captionRow = new QHBoxLayout;
    label_5 = makeLabel(widget_feedback, "label_5");
    captionRow->addWidget(label_5);
    captionRow->addStretch();
    feedbackColumn->addLayout(captionRow);
    lineEdit_Title = new BaseLineEdit(widget_feedback);
    lineEdit_Title->setObjectName(QStringLiteral("lineEdit_Title"));
    lineEdit_Title->setMinimumHeight(30);
    lineEdit_Title->setMaximumHeight(32);
    lineEdit_Title->setAcceptDrops(false);
    feedbackColumn->addWidget(lineEdit_Title);
    widget_Bottom = new QWidget(widget_feedback);
    widget_Bottom->setObjectName(QStringLiteral("widget_Bottom"));
    auto *bottom = new QVBoxLayout(widget_Bottom);
    bottom->setObjectName(QStringLiteral("verticalLayout_2"));
    bottom->setSpacing(5);
    bottom->setContentsMargins(4, 4, 4, 4);
    textEdit_content = new SimpleTextEdit(widget_Bottom);
    textEdit_content->setObjectName(QStringLiteral("textEdit_content"));
    textEdit_content->setAcceptDrops(false);
    textEdit_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pasted text loses its formatting, in line with slot_feedback_ok, which reads the content as
    // plain text.
    textEdit_content->setAcceptRichText(false);
    bottom->addWidget(textEdit_content);
    auto *submitRow = new QHBoxLayout;
    submitRow->addStretch();
    label_feedback_ = makeLabel(widget_Bottom, "label_feedback_");
    label_feedback_->setMinimumWidth(130);
    label_feedback_->setAlignment(Qt::AlignCenter);
    submitRow->addWidget(label_feedback_);
    submitRow->addSpacing(5);
    pushButton_ok_ = new QPushButton(widget_Bottom);
    pushButton_ok_->setObjectName(QStringLiteral("pushButton_ok_"));
    pushButton_ok_->setFixedSize(66, 27);
    pushButton_ok_->setCursor(Qt::PointingHandCursor);
    submitRow->addWidget(pushButton_ok_);
    submitRow->addSpacing(5);
    bottom->addLayout(submitRow);
    feedbackColumn->addWidget(widget_Bottom);
    feedbackRow->addLayout(feedbackColumn);
    column->addWidget(widget_feedback, 258);
    column->addItem(gap(17));
    // addItem takes no stretch factor, so it is set by position: 0 is the device block, 1 the
    // line, 2 the feedback block and 3 this gap. Inserting anything above shifts the index.
    column->setStretch(3, 17);

    // Help and contact.
    auto *entries = new QHBoxLayout;
    entries->setObjectName(QStringLiteral("horizontalLayout_9"));
    entries->addSpacing(25);
    const auto entry = [&](const char *name) {
        auto *button = new QRadioButton(contents);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(29);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    btnhelper = entry("btnhelper");
    btncontactUs = entry("btncontactUs");
    entries->addWidget(btnhelper);
    entries->addSpacing(18);
    entries->addWidget(btncontactUs);
    entries->addStretch();
    column->addLayout(entries, 29);
    column->addStretch(37);

    scrollArea->setWidget(contents);
    grid->addWidget(scrollArea, 0, 0);
    retranslateUi();
}

// The skin sizes the panel's texts in points, so they grow on a screen above
// 100 % or above 96 DPI; the panel's width and its fixed boxes grow with
// them, or the help and contact entries, the device boxes and the captions
// cut their texts.
void SetWindow::growWithScreen()
{
    // If 100 comes back unchanged, the text scale leaves sizes alone and the values from setupUi
    // stand.
    if (byTextScale(100) == 100)
        return; // the form's sizes as they are
    // The limits go first because resize is held within them: with the maximum still at 289 the
    // wider size would be cut back. The height is passed through unchanged.
    setMinimumWidth(byTextScale(289));
    setMaximumWidth(byTextScale(289));
    resize(byTextScale(289), height());
    scrollAreaWidgetContents->setMaximumWidth(byTextScale(288));
    label->setMinimumSize(byTextScale(64), byTextScale(14));
    label_numbel->setMinimumSize(byTextScale(50), byTextScale(14));
    for (QLabel *caption : {label_Mic, label_Play})
        caption->setFixedWidth(byTextScale(60));
    for (BaseComboBox *box : {comboBox_Mic, comboBox_Play})
        box->setFixedSize(byTextScale(170), byTextScale(30));
}

// Writes the starting texts. Running it again later would also overwrite the version caption
// chosen by setLatestVersion and the message in label_feedback_, so those would have to be set
// anew.
void SetWindow::retranslateUi()
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("SetWindow", text); };
    label->setText(tr("音视频设备："));
    label_Mic->setText(tr("麦克风："));
    label_Play->setText(tr("扬声器："));
    label_numbel->setText(tr("当前版本号："));
    pushButton_Inspect->setText(tr("检查更新"));
    pushButton_Download->setText(tr("下载"));
    label_5->setText(tr("意见反馈:"));
    lineEdit_Title->setPlaceholderText(tr("请概括您要反馈的问题，字符不超过30个字符。"));
    textEdit_content->SetPlaceholderText(tr("感谢您向我们提出的建议，我们会认真考虑并采纳您的建议。"));
    label_feedback_->setText(tr("反馈成功"));
    pushButton_ok_->setText(tr("提交"));
    btnhelper->setText(tr("帮助中心"));
    btncontactUs->setText(tr("联系我们"));
}

// Replaces the entries of a device box and selects `current`. With no names the box shows `none`
// as its single entry and is disabled; the next call with names enables it again.
void SetWindow::fillDevices(BaseComboBox *box, const QStringList &names, const QString &current, const QString &none)
{
    box->clear();
    if (names.isEmpty()) {
        box->addItem(none);
        box->setEnabled(false);
        return;
    }
    box->setEnabled(true);
    auto *model = new QStandardItemModel(this);
    for (const QString &name : names) {
        auto *item = new QStandardItem(name);
        // The box has a fixed width, so the tooltip is where a name too long for it can be read in
        // full.
        item->setToolTip(name);
        model->appendRow(item);
    }
    // The box deletes a model of its own; one made here earlier goes too.
    QAbstractItemModel *previous = box->model();
    // Models made by this method have the window as parent, while the box's own model does not,
    // and that tells them apart. The old one is released only after setModel, when the box no
    // longer uses it.
    const bool madeHere = previous != nullptr && previous->parent() == this;
    box->setModel(model);
    if (madeHere)
        previous->deleteLater();
    // An empty `current` skips the search, so it cannot match an entry with an empty name. A name
    // that is not in the list falls back to the first entry: for A and B with current C, indexOf
    // gives -1 and index 0 is selected.
    const int chosen = current.isEmpty() ? -1 : names.indexOf(current);
    box->setCurrentIndex(chosen < 0 ? 0 : chosen);
}

void SetWindow::setMicDevices(const QStringList &names, const QString &current)
{
    fillDevices(comboBox_Mic, names, current, tr("当前没有麦克风设备"));
}

void SetWindow::setSpeakerDevices(const QStringList &names, const QString &current)
{
    fillDevices(comboBox_Play, names, current, tr("当前没有扬声器设备"));
}

void SetWindow::setCurrentVersion(const QString &version)
{
    label_Version->setText(version);
}

// Compares part by part up to the longer length, and the first difference decides. A missing part
// counts as 0, so 3.1 and 3.1.0 are equal, while 3.1.2 against 3.1 is decided by 2 against 0.
int SetWindow::compareVersions(const QString &left, const QString &right)
{
    const QStringList leftParts = left.split(QLatin1Char('.'));
    const QStringList rightParts = right.split(QLatin1Char('.'));
    const auto number = [](const QStringList &parts, int i) {
        if (i >= parts.size())
            return 0LL;
        // Characters other than digits are dropped, so "V3" counts as 3. A part without digits
        // leaves an empty string, which converts to 0.
        QString digits;
        for (const QChar c : parts.at(i)) {
            if (c.isDigit())
                digits.append(c);
        }
        return digits.toLongLong();
    };
    const int count = qMax(leftParts.size(), rightParts.size());
    for (int i = 0; i < count; ++i) {
        const long long l = number(leftParts, i);
        const long long r = number(rightParts, i);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

void SetWindow::setLatestVersion(const QString &version)
{
    // The label's text is the only copy of the running version, so setCurrentVersion has to come
    // first; an empty label compares as 0. A newer version replaces the text and brings up the
    // download page.
    if (compareVersions(label_Version->text(), version) < 0) {
        label_Version->setText(version);
        label_numbel->setText(tr("新版本: "));
        stackedWidget_Version->setCurrentIndex(1);
    } else {
        label_numbel->setText(tr("当前为最新版本"));
    }
}

// Shows the outcome of a submission and starts the interval after which slot_timeout clears it.
// After a success the inputs are emptied; after a failure they keep their text, so the user can
// submit it again.
void SetWindow::setFeedbackResult(bool ok)
{
    label_feedback_->show();
    m_pResultTimer->start(m_resultIntervalMs);
    if (ok) {
        label_feedback_->setText(tr("反馈成功"));
        lineEdit_Title->clear();
        textEdit_content->clear();
        label_feedback_->show(); // clearing the inputs hid it
    } else {
        label_feedback_->setText(tr("反馈失败"));
    }
}

void SetWindow::slot_SetWindow_Inspect()
{
    emit signal_SetWindow_requestLatestVer();
}

void SetWindow::slot_SetWindow_Download()
{
    emit signal_SetWindow_requestUpdate();
}

void SetWindow::slot_SetWindow_Mic(QString name)
{
    emit signal_SetWindow_Mic(name);
}

void SetWindow::slot_SetWindow_Play(QString name)
{
    emit signal_SetWindow_Play(name);
}

// Hands title and content on only when both are filled in; otherwise it shows a hint and leaves
// the button enabled.
void SetWindow::slot_feedback_ok()
{
    const QString title = lineEdit_Title->text();
    const QString content = textEdit_content->toPlainText();
    if (title.isEmpty() || content.isEmpty()) {
        label_feedback_->setText(tr("输入内容不能为空"));
        label_feedback_->show();
        return;
    }
    emit signal_feedback_ok(title, content);
    // Blocks a second submission while the first is pending. Only slot_timeout enables the button
    // again, and its timer is started by setFeedbackResult, so whoever handles the signal has to
    // report a result.
    pushButton_ok_->setEnabled(false);
}

// Runs on each change of either input, including the clearing done in setFeedbackResult.
void SetWindow::slot_TipHide()
{
    label_feedback_->hide();
}

void SetWindow::slot_timeout()
{
    label_feedback_->hide();
    pushButton_ok_->setEnabled(true);
}

setModalityWindow::setModalityWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("setModalityWindow"));
    resize(436, 344);
    setWindowTitle(QCoreApplication::translate("setModalityWindow", "setModalityWindow"));
    WindowTranslucency::setTranslucentBackground(*this);
}

// The base handler is not called, so the press stays accepted here and does not travel on to the
// parent widget. Any mouse button counts.
void setModalityWindow::mousePressEvent(QMouseEvent *)
{
    emit signal_SetWindow_Press();
}

void setModalityWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Alpha 90 of 255 is about 35 % black, so what lies beneath stays visible.
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}
