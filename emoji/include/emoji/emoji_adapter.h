#pragma once

#include <emoji/emoji_export.h>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class Emoji;
class QWidget;

// The emoji picker of the chat inputs: a popup grid of the 125 emoji pictures.
// The caller shows it near its emoji button and receives the path of the
// picture the user clicked; inserting it into the input is the caller's job.
// The picker is only hidden between showings, never rebuilt.
class EMOJI_EXPORT EmojiAdapter : public QObject
{
    Q_OBJECT
public:
    // The adapter is a child of `parent`; so is the picker form.
    explicit EmojiAdapter(QWidget *parent = nullptr);
    ~EmojiAdapter() override;

    // Moves the picker's top-left corner to (x, y), keeping its size, and
    // shows it. False when there is no picker.
    bool show(int x, int y);
    // Hides the picker; always true.
    bool close();
    // True while the picker exists and is hidden.
    bool getHiddenStatus();
    // The picker's geometry (380 x 288).
    QRect GetFaceFormRect();

signals:
    // One of the 125 picture paths ("./resources/ui/skin/Emoji/Emoji/emoji_NN.png").
    void signal_imagePath(QString path);
    // The picker got a close event (for instance a click outside the popup).
    void signal_faceFormClose();

private:
    QPointer<Emoji> m_pEmoji;
};
