/*
 * Creates one Emoji form, forwards its two signals and holds it in a QPointer, so that each later
 * call can check whether the form still exists.
 */
#include "emoji/emoji_adapter.h"

#include "emoji.h"

EmojiAdapter::EmojiAdapter(QWidget *parent)
    : QObject(parent)
    , m_pEmoji(new Emoji(parent))
{
    connect(m_pEmoji, &Emoji::signal_Emoji_imagePath, this, &EmojiAdapter::signal_imagePath);
    connect(m_pEmoji, &Emoji::signal_Emoji_faceFormClose, this, &EmojiAdapter::signal_faceFormClose);
}

EmojiAdapter::~EmojiAdapter()
{
    // A parent may have destroyed the form first; the QPointer is then null and nothing is deleted
    // twice.
    if (m_pEmoji) {
        disconnect(m_pEmoji, nullptr, nullptr, nullptr);
        delete m_pEmoji;
    }
}

bool EmojiAdapter::show(int x, int y)
{
    if (!m_pEmoji)
        return false;
    m_pEmoji->setGeometry(QRect(QPoint(x, y), m_pEmoji->size()));
    m_pEmoji->show();
    return true;
}

bool EmojiAdapter::close()
{
    if (m_pEmoji)
        m_pEmoji->hide();
    return true;
}

bool EmojiAdapter::getHiddenStatus()
{
    return m_pEmoji && m_pEmoji->isHidden();
}

QRect EmojiAdapter::GetFaceFormRect()
{
    return m_pEmoji ? m_pEmoji->geometry() : QRect();
}
