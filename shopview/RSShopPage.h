#pragma once

#include <QByteArray>
#include <QCoreApplication>

// The live page of the shop: one self-contained HTML file (its style and script inside, nothing
// fetched from elsewhere) that polls the JSON interface twice a second and shows every machine
// as a card (its state, the transfer under way with a bar, the last program and the last
// error) and the latest events. Its texts are those of the chosen language.
class TShopPage
{
    Q_DECLARE_TR_FUNCTIONS(TShopPage)

public:
    // Made in the thread that loaded the translations.
    static QByteArray Html();
};
