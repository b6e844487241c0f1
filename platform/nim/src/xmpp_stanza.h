#pragma once

// Small helpers for our own stanza elements and the JSON texts they carry.

#include <QXmppElement.h>

#include <QDomElement>
#include <QString>

#include <json/json.h>

#include <memory>
#include <string>

namespace xmpp_stanza {

inline QXmppElement element(const QString &name, const QString &ns)
{
    QXmppElement e;
    e.setTagName(name);
    e.setAttribute(QStringLiteral("xmlns"), ns);
    return e;
}

// Adds <name>text</name> when the text is not empty.
inline void addChild(QXmppElement &parent, const QString &name, const std::string &text)
{
    if (text.empty())
        return;
    QXmppElement child;
    child.setTagName(name);
    child.setValue(QString::fromStdString(text));
    parent.appendChild(child);
}

inline bool isElement(const QXmppElement &e, const QString &name, const QString &ns)
{
    if (e.tagName() != name)
        return false;
    return e.attribute(QStringLiteral("xmlns")) == ns || e.sourceDomElement().namespaceURI() == ns;
}

inline std::string childText(const QXmppElement &e, const QString &name)
{
    const QXmppElement child = e.firstChildElement(name);
    return child.isNull() ? std::string() : child.value().toStdString();
}

// The result code of an IQ answer: 200, 403 for an error answer, 408 when
// none came (time-out or lost link).
inline int answerCode(const QDomElement &answer)
{
    if (answer.isNull())
        return 408;
    return answer.attribute(QStringLiteral("type")) == QLatin1String("error") ? 403 : 200;
}

inline std::string stringAt(const Json::Value &object, const char *key)
{
    const Json::Value &value = object[key];
    return value.isString() ? value.asString() : std::string();
}

} // namespace xmpp_stanza

#include <QXmppIq.h>

namespace xmpp_stanza {

// An IQ whose payload is one element we build ourselves.
class PayloadIq : public QXmppIq
{
public:
    QXmppElement payload;

protected:
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override
    {
        if (!payload.isNull())
            payload.toXml(writer);
    }
};

// <field var="name"><value>value</value></field> of a data form.
inline QXmppElement formField(const QString &var, const QString &value, const QString &type = QString())
{
    QXmppElement field;
    field.setTagName(QStringLiteral("field"));
    field.setAttribute(QStringLiteral("var"), var);
    if (!type.isEmpty())
        field.setAttribute(QStringLiteral("type"), type);
    QXmppElement v;
    v.setTagName(QStringLiteral("value"));
    v.setValue(value);
    field.appendChild(v);
    return field;
}

} // namespace xmpp_stanza
