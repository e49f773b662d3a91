#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A row of the old local database's `knifes` table. The reader leaves the
// photos empty: they are read one by one when the knife is converted.
struct KnifesDataOffline
{
    std::optional<qint64> id;
    std::optional<qint64> idFornecedor;
    std::optional<qint64> idClassificacao;
    std::optional<QString> modelo;
    std::optional<QString> codigoFaca;
    std::optional<QString> tipoAco;
    std::optional<QString> tipoConstru;
    std::optional<QString> comprimentoTotal;
    std::optional<QString> comprimentoLamina;
    std::optional<QString> larguraLamina;
    std::optional<QString> espesDorso;
    std::optional<QString> materialCabo;
    std::optional<QString> bainha;
    std::optional<QString> nomeCuteleiro;
    std::optional<QString> dataCompra;
    std::optional<QString> notas;
    std::optional<qint64> valorCompraReais;
    std::optional<qint64> taxaUSD;
    std::optional<qint64> valorCompraUSD;
    std::optional<QString> situation;
    std::optional<qint64> sellingPrice;
    std::optional<QByteArray> foto1;
    std::optional<QByteArray> foto2;
    std::optional<QByteArray> foto3;
    std::optional<QByteArray> foto4;
};
