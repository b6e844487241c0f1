// The course endpoints (lists, details and chapters, enrolment, watch history,
// categories), each called with plain request values.

#include "answer_feed.h"
#include "course_results.h"

using namespace NetGateHelper;

// All entries keep outcomeIsStatus at true, although many of these answers carry lists; a course
// endpoint whose list could change the code would need an explicit false. `C` serves the five
// queries that fill a Course_Result, and the others name their own record type because codeOf
// creates exactly the type it is given.
std::vector<AnswerEndpoint> courseAnswerEndpoints()
{
    using R = Request_Result;
    using C = Course_Result;
    // With NET_FUZZ_FAMILY=courses these 15 entries are the whole choice: a first byte of 17 gives
    // 17 % 15 = 2, queryByTeachQuality, and the remaining bytes become its answer. Keep the order
    // stable, or stored inputs will exercise a different endpoint.
    return {
        {"queryByTeacher", [] { return codeOf<C>([](auto &r) { api().queryByTeacher("T", 1, 20, r); }); }},
        {"queryByStudent", [] { return codeOf<C>([](auto &r) { api().queryByStudent("T", 1, 20, r); }); }},
        {"queryByTeachQuality",
         [] { return codeOf<C>([](auto &r) { api().queryByTeachQuality("T", 1, 20, 3, "t", 1, 2, 3, r); }); }},
        {"qryPublicCourse", [] { return codeOf<C>([](auto &r) { api().qryPublicCourse("k", 1, 20, r); }); }},
        {"queryHostCourse", [] { return codeOf<Hot_Course_Result>([](auto &r) { api().queryHostCourse(r); }); }},
        {"getByTeacher",
         [] { return codeOf<Course_Detail_Result>([](auto &r) { api().getByTeacher("T", 1, 2, r); }); }},
        {"getByStudent", [] { return codeOf<Course_Detail_Result>([](auto &r) { api().getByStudent("T", 1, r); }); }},
        {"queryChatperForFront",
         [] { return codeOf<Chapter_List_Result>([](auto &r) { api().queryChatperForFront(1, 2, r); }); }},
        {"querySignupCourse", [] { return codeOf<C>([](auto &r) { api().querySignupCourse("T", 1, 20, r); }); }},
        {"checkSignupCourse",
         [] { return codeOf<Check_Signup_Result>([](auto &r) { api().checkSignupCourse("T", 1, r); }); }},
        {"addListenRecord", [] { return codeOf<R>([](auto &r) { api().addListenRecord("T", 1, 2, true, r); }); }},
        {"queryListenRecord",
         [] { return codeOf<History_List_Result>([](auto &r) { api().queryListenRecord("T", 1, 20, r); }); }},
        {"queryCate", [] { return codeOf<Cate_List_Result>([](auto &r) { api().queryCate(r); }); }},
        {"cancelEntered", [] { return codeOf<R>([](auto &r) { api().cancelEntered("T", 1, r); }); }},
        {"signupCourse", [] { return codeOf<R>([](auto &r) { api().signupCourse("T", 1, r); }); }},
    };
}
