#include "class_room_right_ui.h"

#include "class_room_right_form.h"

#include <QPoint>
#include <QSize>

ClassRoomRightUI::ClassRoomRightUI(ClassInterface *owner, QWidget *parent)
    : QWidget(parent)
    , ui(new ClassRoomRightForm)
    , classInterface(owner)
{
    ui->setupUi(this);
}

ClassRoomRightUI::~ClassRoomRightUI() = default;

void ClassRoomRightUI::addChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &, bool)
{}
void ClassRoomRightUI::addAtaChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &, const QMap<QString, QString> &,
                                     const QString &, bool)
{}
void ClassRoomRightUI::showAtaPrompt(const QString &, QString, const QString &, bool)
{}
void ClassRoomRightUI::DelRecallMsgInfo(const QString &)
{}
void ClassRoomRightUI::SetSendMsgTime(int)
{}
void ClassRoomRightUI::setMuteStatus(bool, bool)
{}
void ClassRoomRightUI::updateAnnoucement(const QString &)
{}
void ClassRoomRightUI::insertInputText(const QString &)
{}
void ClassRoomRightUI::clearTextEdit()
{}
void ClassRoomRightUI::setOnLineNumber(const QString &)
{}
void ClassRoomRightUI::setMemberModel(QAbstractItemModel *)
{}
void ClassRoomRightUI::showMemberMenu(const YBClassRoomHelp::ClassRoomMember &)
{}
void ClassRoomRightUI::showWheatMenu(const YBClassRoomHelp::ClassRoomMember &)
{}
void ClassRoomRightUI::setRaiseHandEnable(bool)
{}
void ClassRoomRightUI::updateWheatEntry(const YBClassRoomHelp::WheatListStruct &)
{}
void ClassRoomRightUI::clearWheatList()
{}
void ClassRoomRightUI::setChatRoomDisconnectHint(const QString &)
{}
void ClassRoomRightUI::startReconnectIMTimer()
{}
void ClassRoomRightUI::setReloginChatRoomStatus(const YBClassRoomHelp::ChatRoomMsgStruct &, bool, bool, const QString &)
{}
void ClassRoomRightUI::setChatRoomPage(int)
{}
void ClassRoomRightUI::setClassSpectre(bool spectator)
{
    isSpectre = spectator;
}
void ClassRoomRightUI::setTabSize(int, int)
{}
void ClassRoomRightUI::Reset()
{}
bool ClassRoomRightUI::checkClassMember()
{
    return !isSpectre;
}
void ClassRoomRightUI::setPictureChooser(std::function<QString(QWidget *)> chooser)
{
    m_pictureChooser = chooser;
}
QPoint ClassRoomRightUI::memberMenuPosition(const QPoint &cursor, const QSize &, const QSize &)
{
    return cursor;
}
void ClassRoomRightUI::slot_sendMsg()
{}
void ClassRoomRightUI::slot_MyTextMaxLength()
{}
void ClassRoomRightUI::slot_SendMsgTimeOut()
{}
void ClassRoomRightUI::slot_showFaceForm(bool)
{}
void ClassRoomRightUI::slot_FaceForm_imagePath(QString)
{}
void ClassRoomRightUI::slot_showScreenShutForm()
{}
void ClassRoomRightUI::slot_SnapToolImagePath(QString)
{}
void ClassRoomRightUI::slot_SnapTool_Cancle()
{}
void ClassRoomRightUI::slot_showSelectImgWindow()
{}
void ClassRoomRightUI::slot_PhotoLensPath(QString)
{}
void ClassRoomRightUI::slot_sendFlowerForTeacher()
{}
void ClassRoomRightUI::slot_flowerTimeOut()
{}
void ClassRoomRightUI::slot_sendStudentResponse()
{}
void ClassRoomRightUI::slot_clearScreen()
{}
void ClassRoomRightUI::slot_AtaPrompt_click(QString)
{}
void ClassRoomRightUI::slot_AtaPrompt_close()
{}
void ClassRoomRightUI::slot_searchOnLineUser(QString)
{}
void ClassRoomRightUI::slot_clearSearchContent()
{}
void ClassRoomRightUI::slot_BtnReflashMember(bool)
{}
void ClassRoomRightUI::slot_TimeOutBtnReflash()
{}
void ClassRoomRightUI::slot_memberListDo(QModelIndex)
{}
void ClassRoomRightUI::slot_PersonnelOperatForm(int)
{}
void ClassRoomRightUI::slot_swithOnWheatList(bool)
{}
void ClassRoomRightUI::slot_InterfaceWheatOperatForm(YBClassRoomHelp::WheatListStruct &)
{}
void ClassRoomRightUI::slot_RightWheatOperatForm(int)
{}
void ClassRoomRightUI::slot_raiseHand()
{}
void ClassRoomRightUI::slot_ReLoginChatRoom()
{}
void ClassRoomRightUI::slot_ReLoginChatRoomTimer()
{}
bool ClassRoomRightUI::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}
void ClassRoomRightUI::wheelEvent(QWheelEvent *)
{}
