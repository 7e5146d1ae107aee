#!/usr/bin/env bash
# Starts a CUPS scheduler with a cups-pdf queue "PDF" writing into
# /var/spool/cups-pdf/out, when none runs: the tests print silently to it.
# A raw queue "Label-Raw" sends to socket://127.0.0.1:9100, a label printer
# stand-in for trying by hand (`nc -l 9100 > job.zpl`); the label printer
# tests make raw queues of their own to their own listeners.
# Needs root (or sudo); does nothing when CUPS is already running with it.
set -u
# In CI the printing test must run: a queue that cannot be set up fails the
# run (exit 1) instead of letting the test skip.
give_up() {
  echo "cups: $1"
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 0
}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null && sudo -n true 2>/dev/null || give_up "needs root; printing tests will skip"
  SUDO="sudo"
fi
command -v cupsd >/dev/null || [ -x /usr/sbin/cupsd ] || give_up "not installed; printing tests will skip"

OUT=/var/spool/cups-pdf/out
$SUDO mkdir -p "$OUT" && $SUDO chmod 1777 "$OUT"
if [ -f /etc/cups/cups-pdf.conf ]; then
  $SUDO sed -i "s|^#\{0,1\}Out .*|Out $OUT|" /etc/cups/cups-pdf.conf
fi
if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  $SUDO /usr/sbin/cupsd || give_up "cupsd did not start; printing tests will skip"
  for _ in $(seq 1 50); do
    lpstat -r 2>/dev/null | grep -q 'is running' && break
    sleep 0.1
  done
fi
if ! lpstat -p PDF >/dev/null 2>&1; then
  $SUDO lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null ||
    give_up "cannot create the PDF queue; printing tests will skip"
fi
$SUDO lpadmin -d PDF 2>/dev/null || true
# A queue that is there but takes no jobs: printing on it must say so.
if ! lpstat -p PDF-Refusing >/dev/null 2>&1; then
  $SUDO lpadmin -p PDF-Refusing -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || true
fi
$SUDO cupsreject -r "kept refusing for the tests" PDF-Refusing 2>/dev/null || true
# A raw queue (no driver: the bytes go through untouched) for a label
# printer's own language.
if ! lpstat -p Label-Raw >/dev/null 2>&1; then
  $SUDO lpadmin -p Label-Raw -E -v socket://127.0.0.1:9100 2>/dev/null ||
    give_up "cannot create the raw queue Label-Raw; label printer tests will skip"
fi
