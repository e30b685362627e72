/*
 * Sets up the shared code editor for raw materials: the constructor gives the titles and the field
 * width, and prepare names the table to work on.
 */
#include "tables/TFMATPRI.h"

#include <QLabel>
#include <QLineEdit>

namespace tables {

namespace {

constexpr int kRawMaterialLength = 40;

} // namespace

TFMATPRI::TFMATPRI(store::Context& ctx, QWidget* parent) : CodeEntryEditor(ctx, parent, QStringLiteral("FMATPRI"), false)
{
    setWindowTitle(QStringLiteral("Tabella Materie Prime"));
    LLE1->setText(QStringLiteral("Materia Prima"));
    setFieldWidth(LE1, kRawMaterialLength);
}

bool TFMATPRI::prepare()
{
    table_ = QStringLiteral("MATPRIME");
    fitWidth();
    return true;
}

} // namespace tables
