#pragma once

#include "router/page.h"
#include "widgets/busy_scope.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class AppBar;
class Avatar;
class Knife;
class KnifeActionMenu;
class PhotoTile;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RowText;

// What the detail screen closes with after the knife was deleted, so the
// list below drops it instead of showing a knife that no longer exists.
struct KnifeDeleted
{
    QString id;
};

// One knife, read-only: photos, supplier, classification and every property
// with formatted dates and amounts; prints its sheet, opens it in the editor,
// or deletes it.
class KnifeInfoPage : public Page
{
    Q_OBJECT
public:
    explicit KnifeInfoPage(ScreenArgumentsPtr arguments, QWidget* parent = nullptr);
    ~KnifeInfoPage() override;

    void retranslate() override;

    std::shared_ptr<Knife> knife() const { return m_knife; }
    // The texts computed once when the screen starts.
    QString valueBRLText() const { return m_valueBRL; }
    QString dollarRateText() const { return m_dollarRate; }
    QString valueUSDText() const { return m_valueUSD; }
    QString statusCode() const { return m_status; }
    QString sellingPriceText() const { return m_sellingPrice; }
    QList<RowText*> rows() const { return m_rows; }
    KnifeActionMenu* actionMenu() const { return m_menu; }

private:
    void recoverDate();
    QWidget* buildBody();
    void buildActionMenu();
    void buildRows();

    QCoro::Task<> print();
    void edit();
    void duplicate();
    QCoro::Task<> confirmDelete();
    void openSupplier();
    QCoro::Task<> loadPhoto(int index, QString url);
    QCoro::Task<> loadSupplierPhoto();

    ScreenArgumentsPtr m_args; // never null
    std::shared_ptr<Knife> m_knife;
    QString m_valueBRL;
    QString m_dollarRate;
    QString m_valueUSD;
    QString m_status;
    QString m_sellingPrice;
    BusyFlag m_busy;

    AppBar* m_appBar = nullptr;
    QWidget* m_body = nullptr;
    QScrollArea* m_photoStrip = nullptr;
    QList<PhotoTile*> m_tiles;
    QLabel* m_separatorText = nullptr;
    QLabel* m_supplierHeading = nullptr;
    QPushButton* m_supplierCard = nullptr;
    Avatar* m_avatar = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<RowText*> m_rows;
    KnifeActionMenu* m_menu = nullptr;
};
