#include "helpers/formatar_data.h"

#include "models/date_mongo.h"

QString formatarData(const QString& text)
{
    const QByteArray utf8 = text.trimmed().toUtf8();
    const std::optional<QString> canonical = DateMongo::canonicalText(std::string_view(utf8.constData(), utf8.size()));
    if (!canonical)
        return {};
    // Canonical text starts "yyyy-MM-dd".
    return canonical->mid(8, 2) + QLatin1Char('/') + canonical->mid(5, 2) + QLatin1Char('/') + canonical->left(4);
}
