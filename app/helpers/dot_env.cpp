#include "helpers/dot_env.h"

#include "utils/assets.h"

#include <stdexcept>

QHash<QString, QString> DotEnv::parse(const QByteArray& content)
{
    QHash<QString, QString> values;
    for (const QString& raw : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(eq).trimmed(), value);
    }
    return values;
}

QHash<QString, QString> DotEnv::load(const QString& assetPath)
{
    const auto content = Assets::read(assetPath);
    if (!content)
        throw std::runtime_error(("The settings file " + Assets::path(assetPath) + " is missing.").toStdString());
    auto values = parse(*content);
    if (values.isEmpty())
        throw std::runtime_error(("The settings file " + Assets::path(assetPath) + " is empty.").toStdString());
    return values;
}
