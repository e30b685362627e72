#!/usr/bin/env bash
# Builds QUERNALDO and starts it in the default program folder data/ under the checkout.
# The program folder holds the program itself and its data folders (DATI_GEN, REGISTRI, LOG, ...).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_tree QUERNALDO AGGIORNAMENTO signing_module

PROGRAM_FOLDER=${QUERNALDO_FOLDER:-$ROOT/data}
mkdir -p "$PROGRAM_FOLDER"
install -m 755 "$BUILD_DIR/bin/QUERNALDO" "$PROGRAM_FOLDER/QUERNALDO"
# The main program starts the updater from its own folder.
install -m 755 "$BUILD_DIR/bin/AGGIORNAMENTO" "$PROGRAM_FOLDER/AGGIORNAMENTO"
# Integrated signing is offered when its module lies next to the program.
install -m 755 "$BUILD_DIR/bin/libquernaldo_firma.so" "$PROGRAM_FOLDER/libquernaldo_firma.so"
cd "$PROGRAM_FOLDER"
exec "$PROGRAM_FOLDER/QUERNALDO"
