#pragma once

// Small helpers the sign-in pages build their forms with.

#include <QBoxLayout>
#include <QFont>
#include <QSpacerItem>

#include <initializer_list>
#include <type_traits>

namespace form_building {

// The skin's font family, with a point size where one is given.
inline QFont yaHei(int pointSize = -1)
{
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

// Names a widget or layout (the skin and the tests address them by name); a
// widget also gets the skin's font.
template<typename Object>
Object *named(Object *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    if constexpr (!std::is_base_of_v<QLayout, Object>)
        object->setFont(yaHei());
    return object;
}

inline QSpacerItem *hSpace(int width, QSizePolicy::Policy policy = QSizePolicy::Expanding)
{
    return new QSpacerItem(width, 20, policy, QSizePolicy::Minimum);
}

inline QSpacerItem *vSpace(int height, QSizePolicy::Policy policy = QSizePolicy::Expanding)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, policy);
}

inline void setStretches(QBoxLayout *layout, std::initializer_list<int> stretches)
{
    int i = 0;
    for (int stretch : stretches)
        layout->setStretch(i++, stretch);
}

} // namespace form_building
