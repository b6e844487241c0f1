/*
 * Joins configured hosts, course numbers and escaped texts into course page and share addresses.
 * The hosts are read from ClientConfig on each call, so nothing is cached here except the instance
 * itself. GetCourseShareLink prepares the course link, title and summary first, and its switch
 * then only places them under the parameter names of the chosen platform.
 */
#include "core_kit/course_link_share.h"

#include "core_kit/client_config.h"
#include "core_kit/url_coding.h"

#include <QString>

CCourseLinkShare *CCourseLinkShare::m_pCCourseLinkShare = nullptr;

namespace {

std::string configured(const char *key)
{
    return ClientConfig::instance().value(QLatin1String(key)).toStdString();
}

std::string pageBase(const char *hostKey)
{
    return "https://" + configured(hostKey) + "/live/";
}

// With ids 12 and 34 the link ends in "/live/12/34"; with singleId it ends in "/live/12" and
// secondId is ignored.
std::string courseLink(const std::string &base, int firstId, int secondId, bool singleId)
{
    std::string link = base + std::to_string(firstId);
    if (!singleId)
        link += '/' + std::to_string(secondId);
    return link;
}

// The fixed share texts around the course title, escaped for a query.
std::string shareTitle(const std::string &courseTitle)
{
    std::string text = (QStringLiteral("Lumora课堂-") + QString::fromStdString(courseTitle)).toUtf8().toStdString();
    // Escaping comes after joining and works on the UTF-8 bytes, so a '&' in a course title
    // becomes %26 and cannot start a new query parameter.
    urlencode(text);
    return text;
}

std::string shareSummary(const std::string &courseTitle)
{
    std::string text = (QStringLiteral("我在Lumora课堂学习《") + QString::fromStdString(courseTitle) +
                        QStringLiteral("》课程哟，干货十足，收获满满，你也来看看吧~。每天学一点，工作生活更美好~"))
                           .toUtf8()
                           .toStdString();
    urlencode(text);
    return text;
}

} // namespace

CCourseLinkShare *CCourseLinkShare::GetInstance()
{
    if (m_pCCourseLinkShare == nullptr)
        m_pCCourseLinkShare = new CCourseLinkShare;
    return m_pCCourseLinkShare;
}

void CCourseLinkShare::GetCourseLink(int firstId, int secondId, bool singleId, std::string &result)
{
    result = courseLink(pageBase("web/main"), firstId, secondId, singleId);
}

void CCourseLinkShare::GetCourseShareLink(int shareType, int firstId, int secondId, bool singleId, std::string picture,
                                          std::string courseTitle, std::string &result)
{
    // Cleared first, so that an unknown type leaves an empty result instead of the caller's
    // earlier text.
    result.clear();
    const std::string link =
        courseLink(pageBase(shareType == QRCode ? "web/mobile" : "web/main"), firstId, secondId, singleId);
    const std::string title = shareTitle(courseTitle);
    const std::string summary = shareSummary(courseTitle);

    switch (shareType) {
    case QQFriends:
        result = "http://" + configured("share/qq") + "/widget/shareqq/index.html?url=" + link + "&title=" + title +
                 "&summary=" + summary + "&pics=" + picture + "&desc=" + summary;
        break;
    case QRCode:
        // The picture code carries the link alone; title, summary and picture are not used for
        // this type.
        result = "http://" + configured("share/qrcode") + "/api.php?text=" + link;
        break;
    case Weibo:
        result = "http://" + configured("share/weibo") + "/share/share.php?url=" + link + "&title=" + title +
                 "&pic=" + picture + "&searchPic=false";
        break;
    case QZone:
        result = "https://" + configured("share/qzone") + "/cgi-bin/qzshare/cgi_qzshare_onekey?url=" + link +
                 "&title=" + title + "&pics=" + picture + "&summary=" + summary;
        break;
    case Douban:
        result = "https://" + configured("share/douban") + "/share/service?href=" + link + "&name=" + title +
                 "&text=" + summary + "&image=" + picture;
        break;
    default:
        break;
    }
}
