#pragma once

// Result records of the course requests that stay inside the worker: each
// opens with the outcome fields (code, msg, messageId) and carries what its
// handler hands on to the result signal.

#include <net_gate/net_gate_helper.h>

#include <list>
#include <string>
#include <vector>

// The recommended courses.
struct Hot_Course_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::list<NetGateHelper::Course_Link> courseLinks;
};

// One course read in depth, with its chapters.
struct Course_Detail_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    NetGateHelper::Course_Info course;
    std::vector<NetGateHelper::User_Chapter_Info> chapters;
};

// The chapters of one class period.
struct Chapter_List_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::vector<NetGateHelper::User_Chapter_Info> chapters;
};

// Whether the student signed up for one course.
struct Check_Signup_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    int courseId = 0;
    bool isCheck = false;
};

// A page of the watch history; `count` is the number of entries it holds.
struct History_List_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    int count = 0;
    std::vector<NetGateHelper::History_Info> records;
};

// The top level of the course category tree.
struct Cate_List_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::vector<NetGateHelper::CATE_INFO> cates;
};
