#!/bin/bash
# Writes the Word fixtures of the document tests from their flat ODF sources with
# LibreOffice Writer, as a user's office suite writes them:
#   tools/gen_docx_fixtures.sh [name.fodt ...]      (default: every .fodt there)
# in documents/tests/data. Only for making fixtures: the tests read the committed
# .docx files and never need LibreOffice.
set -euo pipefail
cd "$(dirname "$0")/../documents/tests/data"
if ! command -v soffice >/dev/null; then
    echo "soffice is needed (Debian package libreoffice-writer)" >&2
    exit 1
fi
# A profile of its own, so that the user's LibreOffice settings are neither used nor changed.
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
if [ $# -eq 0 ]; then set -- *.fodt; fi
for source in "$@"; do
    soffice -env:UserInstallation="file://$profile" --headless --convert-to docx --outdir . "$source" >/dev/null
    echo "wrote ${source%.fodt}.docx"
done
