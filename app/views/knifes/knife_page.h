#pragma once

#include "models/knife_list_state.h"
#include "models/response_api.h"
#include "router/screen_arguments.h"
#include "views/knifes/knife_table_model.h"
#include "widgets/busy_scope.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class KnifeActionMenu;
class KnifeFilterBar;
class KnifeTotalsLine;
class ThumbnailCache;
class KnifeTableView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class StoreProfile;

// The knives tab of the home screen: every knife of the user in a sortable,
// paged table narrowed by a search and filters, the totals of what matches, a
// selection that bulk actions work on (publish, hide, copy the public link,
// delete, print a list), and a publication dialog per knife. The whole
// collection is loaded at once; filtering, sorting, paging and the selection
// are kept by a KnifeListState, which this screen forwards to and draws.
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
    const KnifeListState& listState() const { return m_list; }
    const QList<KnifePtr>& allKnives() const { return m_list.allKnives(); }
    const QList<KnifePtr>& pageKnives() const { return m_list.pageItems(); }
    const QList<KnifePtr>& selectedKnives() const { return m_list.selectedKnives(); }
    int pageSize() const { return m_list.pageSize(); }
    int currentPage() const { return m_list.currentPage(); }
    int totalCount() const { return m_list.totalCount(); }
    const QList<int>& pageNumbers() const { return m_list.pageNumbers(); }
    // The sorted column's position in the table as laid out now (the tick boxes not counted).
    int sortColumnIndex() const;
    bool sortAscending() const { return m_list.sortAscending(); }
    bool isWide() const;
    QString rangeText() const;
    const std::shared_ptr<StoreProfile>& storeProfile() const { return m_state.storeProfile; }

    KnifeTableView* table() const { return m_table; }
    KnifeFilterBar* filterBar() const { return m_filterBar; }
    KnifeTotalsLine* totalsLine() const { return m_totals; }
    QWidget* noMatchView() const { return m_noMatch; }
    KnifeActionMenu* actionMenu() const { return m_menu; }
    QPushButton* addButton() const { return m_add; }
    QComboBox* pageSizeBox() const { return m_pageSizeBox; }
    QComboBox* pageBox() const { return m_pageBox; }
    ThumbnailCache* photoCache() const { return m_photos; }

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
        std::shared_ptr<StoreProfile> storeProfile;
    };

    // Still on screen: alive is not enough once the screen holding it left the history.
    bool isShown() const;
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
    // The selected knives as a sheet of adhesive labels.
    QCoro::Task<> printLabels();
    // Knives as a spreadsheet file, where the user chooses.
    QCoro::Task<> exportKnives(QList<KnifePtr> knives);
    QCoro::Task<> showSummary();
    void filterChanged();
    // The filters offer what the loaded knives use.
    void offerChoices();
    QCoro::Task<> openDetail(KnifePtr knife);
    // A new knife, or a copy of `copyOf` (a series).
    QCoro::Task<> openEditor(std::shared_ptr<Knife> copyOf = nullptr);

    // The sorted column in the table's terms: positions move between layouts, the column does not.
    Column sortedTableColumn() const;
    void showSortOrder();
    // Draws the state's current page: rows, bottom bar, tick boxes.
    void showPage();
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
    KnifeListState m_list;

    QStackedLayout* m_stack;
    QWidget* m_loading;
    QLabel* m_empty;
    QWidget* m_failed;
    QLabel* m_failedText;
    QPushButton* m_retry;
    QWidget* m_listArea;
    KnifeFilterBar* m_filterBar;
    QWidget* m_noMatch;
    QLabel* m_noMatchText;
    QPushButton* m_noMatchClear;
    KnifeTotalsLine* m_totals;
    ThumbnailCache* m_photos;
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
    BusyFlag m_busy;
};
