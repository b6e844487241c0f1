#pragma once

#include <core_kit/core_kit_export.h>

#include <string>

// Addresses of a course's page on the school's web site, and the addresses
// through which a course is shared on social platforms. Hosts come from the
// deployment configuration ("web/*", "share/*"). For the GUI thread.
class CORE_KIT_EXPORT CCourseLinkShare
{
public:
    // Share targets, the first argument of GetCourseShareLink.
    enum ShareType { QQFriends = 0, QRCode = 1, Weibo = 2, QZone = 3, Douban = 4 };

    // Creates the instance on the first call; it is never freed.
    static CCourseLinkShare *GetInstance();

    CCourseLinkShare &operator=(const CCourseLinkShare &) = default;

    // The course page: ".../live/<first>" with `singleId`, else
    // ".../live/<first>/<second>".
    void GetCourseLink(int firstId, int secondId, bool singleId, std::string &result);
    // The share address of one platform (ShareType). The course title is
    // UTF-8; the share title and summary built from it are percent-escaped,
    // the course link and picture address go in as they are. An unknown type
    // gives an empty result. The QR code carries the mobile page.
    void GetCourseShareLink(int shareType, int firstId, int secondId, bool singleId, std::string picture,
                            std::string courseTitle, std::string &result);

private:
    CCourseLinkShare() = default;
    ~CCourseLinkShare() = default;

    static CCourseLinkShare *m_pCCourseLinkShare;
};
