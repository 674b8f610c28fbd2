#pragma once

#include <QString>

// The text of a PDF file as pdftotext (poppler-utils) reads it, with its
// layout; empty when pdftotext fails or takes over a minute.
QString pdfMetni(const QString& yol);
