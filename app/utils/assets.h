#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The application's asset folder: translations, fonts, pictures and ".env".
// Installed (and copied in the build tree) to ../share/vorak-brovantil/assets
// beside the executable; VORAK_ASSETS_DIR overrides the place.
class Assets
{
public:
    static QString dir();
    static void setDir(const QString& dir); // empty: back to the default
    static QString path(const QString& relative);
    static std::optional<QByteArray> read(const QString& relative);
};
