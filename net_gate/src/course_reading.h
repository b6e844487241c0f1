#pragma once

// Reading course answers into records, key by key after a type test (a key
// that is missing or of another type leaves its field as it was). Times arrive
// as counts since 1970 and become local-time texts in Qt's date formats.

#include <net_gate/net_gate_helper.h>

#include <json/value.h>

#include <cstdint>
#include <string>

namespace course_read {

// Local-time text of a millisecond count: whole seconds, taken as an unsigned
// 32-bit count since 1970, formatted with a Qt pattern ("yyyy-MM-dd hh:mm:ss").
std::string timeOfMillis(int64_t millis, const char *pattern);
// The same for a count of hundredths of a second (video positions).
std::string timeOfHundredths(int64_t hundredths, const char *pattern);

// A millisecond count under `key` as a local-time text.
bool millisText(const Json::Value &object, const char *key, const char *pattern, std::string &out);

// One element of each course list.
void teacherCourse(const Json::Value &element, const std::string &resourceBase, NetGateHelper::Course_Info &course);
void studentCourse(const Json::Value &element, const std::string &resourceBase, NetGateHelper::Course_Info &course);
void teachQualityCourse(const Json::Value &element, const std::string &resourceBase,
                        NetGateHelper::Course_Info &course);
void publicCourse(const Json::Value &element, const std::string &resourceBase, NetGateHelper::Course_Info &course);

// Which course detail an answer belongs to: the two differ in a few keys.
enum class DetailKind { Teacher, Student };

// The "course" object of a detail answer (without its chapters).
void courseDetail(const Json::Value &course, DetailKind kind, const std::string &resourceBase,
                  NetGateHelper::Course_Info &out);
// A detail answer's school and class periods (student detail only).
void schoolAndPeriods(const Json::Value &course, NetGateHelper::Course_Info &out);
// One chapter with its videos. `hideFlag` is read only for the teacher's
// detail, which is the one answer that carries it.
void chapter(const Json::Value &element, const std::string &resourceBase, bool readsHideFlag,
             NetGateHelper::User_Chapter_Info &out);

// One watch-history entry.
void history(const Json::Value &element, const std::string &resourceBase, NetGateHelper::History_Info &out);

} // namespace course_read
