#include "route_table.h"

RoutePattern::RoutePattern(const QStringList& parts)
{
    for (const QString& part : parts) {
        if (part == QLatin1String("<>"))
            m_parts.append({Kind::Any, {}});
        else if (part == QLatin1String("<user-id>"))
            m_parts.append({Kind::UserId, {}});
        else if (part == QLatin1String("<uid>"))
            m_parts.append({Kind::Uid, {}});
        else if (part == QLatin1String("<...>"))
            m_parts.append({Kind::Rest, {}});
        else if (part.startsWith(QLatin1Char('<')) && part.endsWith(QLatin1Char('>')) &&
                 part.contains(QLatin1Char('|')))
            m_parts.append({Kind::Choice, part.mid(1, part.size() - 2).split(QLatin1Char('|'))});
        else
            m_parts.append({Kind::Literal, {part}});
    }
}

RoutePattern::Fit RoutePattern::fit(const QStringList& segments, Captures* captures) const
{
    Fit fit = Fit::Exact;
    qsizetype i = 0;
    for (const Part& part : m_parts) {
        if (part.kind == Kind::Rest) {
            if (captures)
                captures->args += segments.mid(i);
            return fit;
        }
        if (i >= segments.size())
            return Fit::None;
        const QString& segment = segments.at(i++);
        switch (part.kind) {
        case Kind::Literal:
            if (segment != part.values.first())
                return Fit::None;
            break;
        case Kind::Choice:
            if (!part.values.contains(segment))
                fit = Fit::Shape;
            if (captures)
                captures->args << segment;
            break;
        case Kind::UserId:
            if (captures)
                captures->userId = segment;
            break;
        case Kind::Uid:
            if (captures)
                captures->uid = segment;
            break;
        case Kind::Any:
        case Kind::Rest:
            if (captures)
                captures->args << segment;
            break;
        }
    }
    return i == segments.size() ? fit : Fit::None;
}
