#pragma once

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

// The drawing board's tool window: a row of tools over a row of colours, line
// widths and text sizes. Object names are what the skin sheet styles and what
// the board's slots are connected by.
class DrawBoardFormUi
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QWidget *widget_drawBoard = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QRadioButton *radioButton_straightLine = nullptr;
    QRadioButton *radioButton_arrow = nullptr;
    QRadioButton *radioButton_rect = nullptr;
    QRadioButton *radioButton_circle = nullptr;
    QRadioButton *radioButton_pen = nullptr;
    QRadioButton *radioButton_rubber = nullptr;
    QRadioButton *radioButton_text = nullptr;
    QPushButton *radioButton_clear = nullptr;
    QPushButton *toolButton_revoke = nullptr;
    QWidget *widget_color = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QWidget *widget_textColor = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QRadioButton *radioButton_textRed = nullptr;
    QRadioButton *radioButton_textGreen = nullptr;
    QRadioButton *radioButton_textBlue = nullptr;
    QRadioButton *radioButton_textBlack = nullptr;
    QWidget *widget_brushPoint = nullptr;
    QHBoxLayout *horizontalLayout_8 = nullptr;
    QRadioButton *radioButton_Fine = nullptr;
    QRadioButton *radioButton_Mid = nullptr;
    QRadioButton *radioButton_Thick = nullptr;
    QWidget *widget_fontSize = nullptr;
    QHBoxLayout *horizontalLayout_9 = nullptr;
    QComboBox *comboBox_size = nullptr;

    void setupUi(QWidget *form);
};
