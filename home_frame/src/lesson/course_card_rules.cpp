/*
 * Derives a course card's texts and bar width from plain values, without painting and without
 * state of its own. Conditions are tested in order and the first that fits decides; public courses
 * skip the class-related ones.
 */
#include "lesson/course_card_rules.h"

#include <QCoreApplication>

namespace course_card_rules {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CourseDelegate", text);
}

QString progressCount(const CourseFacts &course)
{
    return tr("已上完%1课时").arg(course.endChapterNumber);
}

} // namespace

QString statusText(const CourseFacts &course)
{
    if (!course.isPublic) {
        if (course.buttonStatus == 2 || course.placementStatus != 0)
            return QString();
        if (course.classFinished)
            return tr("已完结");
    }
    if (course.endChapterNumber == 0 && !course.living)
        return course.startTime + tr("开课");
    // The test for 0 held chapters has to come first, or a course with 0 of 0 chapters would be
    // captioned "暂无新章节" instead of its start time.
    if (course.chapterNum == course.endChapterNumber)
        return tr("暂无新章节");
    return course.startTime + tr("上课");
}

int progressFill(const CourseFacts &course, int barWidth)
{
    const int total = course.chapterNum;
    const int held = course.endChapterNumber;
    // A total of 0 or less must not reach the division below; it gives a public course an empty
    // bar and a paid one, once placement allows it, a full bar.
    if (course.isPublic) {
        if (total <= 0)
            return 0;
    } else {
        if (course.placementStatus != 0)
            return 0;
        if (course.classFinished || total <= 0)
            return barWidth;
    }
    if (held > total)
        return barWidth;
    // Multiplying first keeps the fraction: 3 of 10 chapters on a bar 143 wide give 429 / 10 = 42,
    // while 3 / 10 first would give 0.
    return held * barWidth / total;
}

LowerTexts lowerTexts(const CourseFacts &course)
{
    LowerTexts texts;
    if (course.isPublic) {
        texts.progress = progressCount(course);
        return texts;
    }
    bool numbered = false;
    const int period = course.period.toInt(&numbered);
    if (course.classFinished) {
        texts.classText = tr("待定");
    } else if (course.buttonStatus == 2) {
        if (!numbered || period == 0) {
            texts.classText = tr("待分班");
        } else {
            texts.classText = tr("%1期").arg(period);
            texts.progress = progressCount(course);
        }
    } else if (course.placementStatus == 0) {
        texts.classText = tr("%1期").arg(period);
        texts.progress = progressCount(course);
    } else {
        texts.classText = tr("待分班");
    }
    return texts;
}

} // namespace course_card_rules
