/*
 * Maps result codes to fixed user texts and turns them into GBK bytes where asked. The request
 * answer and the connection progress have separate tables because the same code can need different
 * words: 404 gives a plain statement in one and advice to re-enter in the other. A code outside a
 * table gives an empty text, which converts to an empty string.
 */
#include "room_texts.h"

#include <QTextCodec>

namespace room_texts {

QString requestEnterFailureText(int code)
{
    switch (code) {
    case 404:
        return QStringLiteral("聊天室不存在");
    case 403:
        return QStringLiteral("聊天室禁止操作");
    case 408:
        return QStringLiteral("进入聊天室超时");
    case 20000:
        return QStringLiteral("聊天室未初始化");
    case 20001:
        return QStringLiteral("未登录禁止操作聊天室");
    default:
        return QString();
    }
}

QString backCodeText(int code)
{
    switch (code) {
    case 10:
        return QStringLiteral("聊天室连接成功");
    case 200:
        return QStringLiteral("聊天室连接中。。。");
    case 404:
        return QStringLiteral("聊天室不存在,请退出教室重新进入!!！");
    case 408:
        return QStringLiteral("进入聊天室超时，请立即重连!!！");
    case 415:
    case 13001:
        return QStringLiteral("网络连接出错，请立即重连!!！");
    case 13002:
        return QStringLiteral("聊天室出现异常，请立即重连!!！");
    case 13003:
        return QStringLiteral("您被禁止进入聊天室，请联系管理员!!！");
    default:
        return QString();
    }
}

std::string backCodeTextGbk(int code)
{
    return toGbk(backCodeText(code));
}

// The codec is looked up on each call and belongs to Qt, so it must not be deleted here.
std::string toGbk(const QString &text)
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    if (gbk == nullptr) // Qt without its CJK codecs: better UTF-8 than nothing
        return text.toStdString();
    return gbk->fromUnicode(text).toStdString();
}

} // namespace room_texts
