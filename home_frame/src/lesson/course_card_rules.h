#pragma once

#include <QString>

// What a course card says, worked out from the course list's roles alone, so
// that the painter only places the results.
namespace course_card_rules {

struct CourseFacts
{
    int chapterNum = -1;        // role 257
    int endChapterNumber = -1;  // role 264
    QString startTime;          // role 260
    bool isPublic = false;      // role 265
    bool living = false;        // role 267
    int placementStatus = 0;    // role 269
    QString period;             // role 270
    bool classFinished = false; // role 272
    int buttonStatus = 0;       // role 273
};

// The white text on the cover's caption strip.
QString statusText(const CourseFacts &course);

// Width of the green part of a progress bar `barWidth` wide.
int progressFill(const CourseFacts &course, int barWidth);

struct LowerTexts
{
    QString classText; // a paid course's period ("3期", "待分班", "待定"); empty for a public course
    QString progress;  // "已上完N课时", unshortened; empty when not shown
};
LowerTexts lowerTexts(const CourseFacts &course);

} // namespace course_card_rules
