#pragma once

#include <QWidget>

#include <memory>

class ProfilePane;
namespace Ui {
class error_hint;
}

// The profile window's error tooltip: a small popup with a hint picture and a
// message, closed by a click elsewhere.
class ErrorHint : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorHint(ProfilePane *parent);
    ~ErrorHint() override;

    void setText(QString text);
    QString text() const;

private:
    std::unique_ptr<Ui::error_hint> ui;
};
