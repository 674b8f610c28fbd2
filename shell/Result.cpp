/*
 * Shows a database error as a warning message and does nothing for a success.
 */
#include "Result.h"

#include "Messages.h"

void hataGoster(const sql::Error& hata) {
    if (hata.isError())
        MesajGoster(QStringLiteral("Hata : ") + hata.text, MesajDikkat);
}
