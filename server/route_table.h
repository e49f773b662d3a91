#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A path pattern, split at "/". A part is one of:
//   "name"         that very segment
//   "<>"           any segment, handed to the handler
//   "<a|b>"        one of a few segments, handed to the handler; any other
//                  segment still counts as a known path, so that a caller
//                  without identity learns nothing more than 401 there
//   "<user-id>"    the caller's own user id (another user's id answers 403)
//   "<uid>"        the caller's own sign-in uid (likewise)
//   "<...>"        the rest of the path, zero or more segments, handed on
// An empty pattern text is the root path "/".
class RoutePattern
{
public:
    enum class Fit { None, Shape, Exact };
    struct Captures
    {
        QStringList args;
        std::optional<QString> userId;
        std::optional<QString> uid;
    };

    explicit RoutePattern(const QStringList& parts);

    Fit fit(const QStringList& segments, Captures* captures = nullptr) const;

private:
    enum class Kind { Literal, Any, Choice, UserId, Uid, Rest };
    struct Part
    {
        Kind kind;
        QStringList values; // the literal, or the choices
    };
    QList<Part> m_parts;
};

enum class Access { Public, SignedIn };

// One table of routes: the dispatch and the 404/405 answers both come from it.
// Rows are tried in the order added; the first row whose shape fits a path
// says whether the path needs an identity.
template <class Handler> class RouteTable
{
public:
    struct Row
    {
        QByteArray method; // empty: every method
        RoutePattern pattern;
        Access access;
        Handler handler;
    };
    struct Match
    {
        const Row* row = nullptr;
        int status = 404; // without a row: 404 or 405
        RoutePattern::Captures captures;
    };

    void add(QByteArray method, const QString& pattern, Access access, Handler handler)
    {
        add(std::move(method), pattern.split(QLatin1Char('/')), access, std::move(handler));
    }
    void add(QByteArray method, const QStringList& pattern, Access access, Handler handler)
    {
        m_rows.append(Row{std::move(method), RoutePattern(pattern), access, std::move(handler)});
    }

    // Whether the path is known at all, and if so what access it needs.
    std::optional<Access> access(const QStringList& segments) const
    {
        for (const Row& row : m_rows) {
            if (row.pattern.fit(segments) != RoutePattern::Fit::None)
                return row.access;
        }
        return std::nullopt;
    }

    Match match(const QByteArray& method, const QStringList& segments) const
    {
        Match result;
        for (const Row& row : m_rows) {
            RoutePattern::Captures captures;
            if (row.pattern.fit(segments, &captures) != RoutePattern::Fit::Exact)
                continue;
            if (!row.method.isEmpty() && row.method != method) {
                result.status = 405;
                continue;
            }
            result.row = &row;
            result.captures = std::move(captures);
            return result;
        }
        return result;
    }

private:
    QList<Row> m_rows;
};
