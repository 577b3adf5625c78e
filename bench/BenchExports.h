#pragma once
#include "report/PreparedReport.h"
#include <QString>

class Dataset;

// Every export of the prepared list beside its floor: XLSX against libxlsxwriter
// writing the same typed cells in a plain loop, HTML against QFile writing the
// same texts, JPEG by the page, RTF whole and its first 50 pages. Prints time,
// floor, ratio and the peak memory of each; the files stay in `folder`.
void exportsBench(const PreparedReport &prepared, const Dataset &sale, const QString &folder);
