#pragma once

// Scriptable stand-ins for the platform facilities, recording what they were asked.

#include "platform/clipboard.h"
#include "platform/connectivity.h"
#include "platform/file_opener.h"
#include "platform/platform_locale.h"
#include "platform/platform_registry.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"
#include "platform/window_sizing.h"

#include <QHash>
#include <QList>
#include <QUrl>

class FakeConnectivity : public Connectivity
{
public:
    bool online = true;
    int calls = 0;
    QCoro::Task<bool> isOnline() override
    {
        ++calls;
        co_return online;
    }
};

class FakePreferences : public PreferencesStore
{
public:
    QHash<QString, QVariant> values;
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
    void remove(const QString& key) override { values.remove(key); }
};

class FakePlatformLocale : public PlatformLocale
{
public:
    QString locale = QStringLiteral("pt_BR");
    QString systemLocale() const override { return locale; }
};

class RecordingUrlLauncher : public UrlLauncher
{
public:
    QList<QUrl> launched;
    bool answer = true;
    QCoro::Task<bool> launch(QUrl url) override
    {
        launched << url;
        co_return answer;
    }
};

class RecordingFileOpener : public FileOpener
{
public:
    QStringList opened;
    QCoro::Task<bool> open(QString path) override
    {
        opened << path;
        co_return true;
    }
};

class FakeClipboard : public Clipboard
{
public:
    QString content;
    void setText(const QString& text) override { content = text; }
    QString text() const override { return content; }
};

class FakeWindowSizing : public WindowSizing
{
public:
    QSize minimum;
    QCoro::Task<> setMinimumSize(QSize size) override
    {
        minimum = size;
        co_return;
    }
    QSize minimumSize() const override { return minimum; }
};

// A registry of fakes made current for one test case, and forgotten after it.
struct FakePlatform
{
    PlatformRegistry registry;
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<FakePlatformLocale> locale = std::make_shared<FakePlatformLocale>();
    std::shared_ptr<RecordingUrlLauncher> urls = std::make_shared<RecordingUrlLauncher>();
    std::shared_ptr<RecordingFileOpener> files = std::make_shared<RecordingFileOpener>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeWindowSizing> window = std::make_shared<FakeWindowSizing>();

    FakePlatform()
    {
        registry.provide<Connectivity>(connectivity);
        registry.provide<PreferencesStore>(preferences);
        registry.provide<PlatformLocale>(locale);
        registry.provide<UrlLauncher>(urls);
        registry.provide<FileOpener>(files);
        registry.provide<Clipboard>(clipboard);
        registry.provide<WindowSizing>(window);
        PlatformRegistry::setCurrent(&registry);
    }
};
