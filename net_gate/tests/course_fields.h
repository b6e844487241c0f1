#pragma once

// What the course tests share: a fixed time zone for the time texts, and a
// course record seen as field name -> text, so a test can compare every field
// of a record read from an answer with the initial values plus the fields the
// answer should have set.

#include <net_gate/net_gate_helper.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QtTest>

#include <ctime>

namespace net_test {

// Eight hours east of UTC, without daylight saving; set before any time is
// turned into text. 1600000000000 ms is then "2020-09-13 20:26:40".
inline void fixTimeZone()
{
    qputenv("TZ", "CST-8");
    tzset();
}

using Fields = QMap<QString, QString>;

inline QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

inline Fields fieldsOf(const NetGateHelper::Course_Info &c)
{
    return Fields{
        {"id", QString::number(c.id)},
        {"classId", QString::number(c.classId)},
        {"period", QString::number(c.period)},
        {"buttonStatus", QString::number(c.buttonStatus)},
        {"placementStatus", QString::number(c.placementStatus)},
        {"typeDicFk", QString::number(c.typeDicFk)},
        {"title", text(c.title)},
        {"cover", text(c.cover)},
        {"roleType", QString::number(c.roleType)},
        {"startTime", text(c.startTime)},
        {"liveStatusDicFk", QString::number(c.liveStatusDicFk)},
        {"spareNumber1", QString::number(c.spareNumber1)},
        {"schoolName", text(c.schoolName)},
        {"price", text(c.price)},
        {"spareNumber2", QString::number(c.spareNumber2)},
        {"kaikeStatus", QString::number(c.kaikeStatus)},
        {"spareWide", QString::number(c.spareWide)},
        {"spareNumber3", QString::number(c.spareNumber3)},
        {"endChapterNumber", QString::number(c.endChapterNumber)},
        {"chapterNum", QString::number(c.chapterNum)},
        {"unshelveDicFk", QString::number(c.unshelveDicFk)},
        {"mainTeacher", text(c.mainTeacher)},
        {"shangkeStatusDicFk", QString::number(c.shangkeStatusDicFk)},
        {"supervisoryTelephone", text(c.supervisoryTelephone)},
        {"school.id", QString::number(c.schoolVOs.id)},
        {"school.sign", text(c.schoolVOs.sign)},
        {"school.logo", text(c.schoolVOs.logo)},
        {"school.name", text(c.schoolVOs.name)},
        {"school.intro", text(c.schoolVOs.intro)},
        {"school.phone", text(c.schoolVOs.phone)},
        {"periods", QString::number(c.simpleCourseChapterList.size())},
        {"classStatus", c.classStatus ? "true" : "false"},
        {"chapterId", QString::number(c.chapterId)},
    };
}

// Every field of `actual` equals its initial value in `initial`, or the one
// `changed` names; "{res}" in a changed value stands for the resource base.
inline void compareFields(const Fields &actual, Fields initial, const Fields &changed, const QString &resourceBase)
{
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        QVERIFY2(initial.contains(it.key()), qPrintable("no field " + it.key()));
        initial[it.key()] = QString(it.value()).replace(QLatin1String("{res}"), resourceBase);
    }
    QCOMPARE(actual.keys(), initial.keys());
    for (auto it = initial.begin(); it != initial.end(); ++it)
        QVERIFY2(actual.value(it.key()) == it.value(),
                 qPrintable(it.key() + ": got \"" + actual.value(it.key()) + "\", expected \"" + it.value() + '"'));
}

} // namespace net_test
