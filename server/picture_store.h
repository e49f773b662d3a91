#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Pictures sent as Base64 JPEG text, kept as files with random names under
// the data folder and served publicly.
class PictureStore
{
public:
    static constexpr qint64 maxBytes = 10ll * 1024 * 1024;
    static constexpr int maxSide = 8000;

    explicit PictureStore(QString folder);

    bool prepare(QString& error) const;

    // Decodes and checks one picture text; answers the JPEG bytes to keep
    // (metadata blocks removed) or fills `error`.
    static std::optional<QByteArray> decode(const QString& text, QString& error);

    // Writes a new file and answers its name.
    QString save(const QByteArray& jpeg) const;
    // Answers the bytes of a stored picture; empty when the name is not one of ours.
    QByteArray read(const QString& name) const;
    void remove(const QString& name) const;
    void remove(const QStringList& names) const;
    // Removes every stored file not named in `referenced` (left over by an
    // interrupted write); answers how many went.
    int sweep(const QSet<QString>& referenced) const;

    static bool isName(const QString& name);
    QString folder() const { return m_folder; }

private:
    QString path(const QString& name) const;
    QString m_folder;
};
