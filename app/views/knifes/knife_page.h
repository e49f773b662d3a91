#pragma once

#include "models/response_api.h"
#include "router/screen_arguments.h"
#include "views/knifes/knife_table_model.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class KnifeActionMenu;
class KnifePhotoCache;
class KnifeTableView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class StoreProfile;

// The knives tab of the home screen: every knife of the user in a sortable,
// paged table, a selection that bulk actions work on (publish, hide, copy the
// public link, delete, print a list), and a publication dialog per knife. The
// whole collection is loaded at once; sorting and paging happen here.
class KnifePage : public QWidget
{
    Q_OBJECT
public:
    explicit KnifePage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);
    ~KnifePage() override;

    // Reloads the whole list from the server (progress indicator meanwhile).
    QCoro::Task<> getKnifes();
    // Takes a freshly loaded list: code ascending, back to page 1.
    void showLoadedKnives(QList<KnifePtr> knives);
    // Cuts the current page out of the sorted list; `resetPage` returns to page 1.
    void updateList(bool resetPage);
    // A tap on a sortable header, by its position among the data columns as laid out now.
    void sortByHeader(int position);

    bool isLoading() const { return m_state.isLoading; }
    // The last load failed and there was no list to keep showing.
    bool loadFailed() const { return m_state.loadFailed; }
    const QList<KnifePtr>& allKnives() const { return m_state.allKnives; }
    const QList<KnifePtr>& pageKnives() const { return m_state.pageKnives; }
    const QList<KnifePtr>& selectedKnives() const { return m_state.selectedKnives; }
    int pageSize() const { return m_state.pageSize; }
    int currentPage() const { return m_state.currentPage; }
    int totalCount() const { return m_state.totalCount; }
    const QList<int>& pageNumbers() const { return m_state.pageNumbers; }
    // The sorted column's position in the table as laid out now (the tick boxes not counted).
    int sortColumnIndex() const;
    bool sortAscending() const { return m_state.sortAscending; }
    bool isWide() const;
    QString rangeText() const;
    const std::shared_ptr<StoreProfile>& storeProfile() const { return m_state.storeProfile; }

    KnifeTableView* table() const { return m_table; }
    KnifeActionMenu* actionMenu() const { return m_menu; }
    QPushButton* addButton() const { return m_add; }
    QComboBox* pageSizeBox() const { return m_pageSizeBox; }
    QComboBox* pageBox() const { return m_pageBox; }
    KnifePhotoCache* photoCache() const { return m_photos; }

    static const QList<int>& pageSizes();
    // Wider than this, the table shows the photo and catalogue columns too.
    static constexpr int wideThreshold = 700;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using Column = KnifeTableModel::Column;

    struct KnifePageState
    {
        bool isLoading = true;
        bool loadFailed = false;
        QList<KnifePtr> allKnives;
        QList<KnifePtr> pageKnives;
        QList<KnifePtr> selectedKnives;
        int pageSize = 500;
        int currentPage = 1;
        int totalCount = 0;
        QList<int> pageNumbers;
        Column sortColumn = Column::Code; // kept by identity: positions move between layouts
        bool sortAscending = true;
        std::shared_ptr<StoreProfile> storeProfile;
    };

    // Sort keys, made once per load: the normalised code, model and classification text.
    struct SortKeys
    {
        QString code;
        QString model;
        QString classification;
    };

    QCoro::Task<> getStoreProfile();
    QCoro::Task<> showPublicationDialog(KnifePtr knife);
    QString knifePublicCode(const Knife& knife) const;
    std::optional<QString> publicUrl(const Knife& knife) const;
    void copyPublicLink(const KnifePtr& knife);
    void openPublicLink(const QString& link);

    using KnifeRequest = std::function<QCoro::Task<std::optional<ResponseAPI>>(const KnifePtr&)>;
    // Sends `request` for each knife in turn, then empties the selection, reloads and reports refusals.
    QCoro::Task<> sendForSelection(QList<KnifePtr> knives, KnifeRequest request);
    QCoro::Task<> publishSelection();
    QCoro::Task<> hideSelection();
    QCoro::Task<> deleteSelection();
    QCoro::Task<> printSelection();
    QCoro::Task<> openDetail(KnifePtr knife);
    QCoro::Task<> openEditor();

    void buildKeys();
    void sortAll();
    void toggleKnife(const KnifePtr& knife);
    void selectAllClicked();
    void selectionChanged();
    void refreshBody();
    void refreshBottomBar();
    void refreshFloatingAction();
    void placeFloatingAction();
    void retranslate();
    void reportFailures(int failed, int total);

    ScreenArgumentsPtr m_arguments;
    KnifePageState m_state;
    QSet<const Knife*> m_selected;
    QHash<const Knife*, SortKeys> m_keys;

    QStackedLayout* m_stack;
    QWidget* m_loading;
    QLabel* m_empty;
    QWidget* m_failed;
    QLabel* m_failedText;
    QPushButton* m_retry;
    QWidget* m_listArea;
    KnifePhotoCache* m_photos;
    KnifeTableModel* m_model;
    KnifeTableView* m_table;
    QWidget* m_bottomBar;
    QLabel* m_limitLabel;
    QComboBox* m_pageSizeBox;
    QLabel* m_pageLabel;
    QComboBox* m_pageBox;
    QLabel* m_range;
    QPushButton* m_add;
    KnifeActionMenu* m_menu;
    int m_loadGeneration = 0;
};
