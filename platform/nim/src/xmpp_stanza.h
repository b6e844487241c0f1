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

// An archive (MAM) query: the form with its FORM_TYPE and `fields` (name,
// value; empty values are left out) and a result page of at most `max`
// items, placed by `pageTag` (e.g. "after" with an archive id, or "before"
// with no value for the newest page) when one is given.
inline QXmppElement archiveQuery(const QString &queryId, const QList<QPair<QString, QString>> &fields, int max,
                                 const QString &pageTag = QString(), const QString &pageValue = QString())
{
    QXmppElement query = element(QStringLiteral("query"), QStringLiteral("urn:xmpp:mam:2"));
    query.setAttribute(QStringLiteral("queryid"), queryId);
    QXmppElement form = element(QStringLiteral("x"), QStringLiteral("jabber:x:data"));
    form.setAttribute(QStringLiteral("type"), QStringLiteral("submit"));
    form.appendChild(
        formField(QStringLiteral("FORM_TYPE"), QStringLiteral("urn:xmpp:mam:2"), QStringLiteral("hidden")));
    for (const auto &field : fields) {
        if (!field.second.isEmpty())
            form.appendChild(formField(field.first, field.second));
    }
    query.appendChild(form);
    QXmppElement set = element(QStringLiteral("set"), QStringLiteral("http://jabber.org/protocol/rsm"));
    QXmppElement limit;
    limit.setTagName(QStringLiteral("max"));
    limit.setValue(QString::number(max));
    set.appendChild(limit);
    if (!pageTag.isEmpty()) {
        QXmppElement page;
        page.setTagName(pageTag);
        page.setValue(pageValue);
        set.appendChild(page);
    }
    query.appendChild(set);
    return query;
}

} // namespace xmpp_stanza
