#!/usr/bin/python3
"""Starts the local stand-in of the customs web service, so that a person can walk the register's
main road by hand (brew, packaging, record E, flow, signing, sending, outcome, stamps) without the
customs agency.

  scripts/customs_fake.py [--outcome accepted|rejected] [PROGRAM_FOLDER]

PROGRAM_FOLDER is the program folder scripts/run.sh uses (data/ under the checkout, or
$QUERNALDO_FOLDER). The script makes a test CA and a certificate for localhost signed by it in
PROGRAM_FOLDER/FAKE_DOGANE, starts the fake on a free port of 127.0.0.1, points the program at it
in DATI_GEN/QUERNALDO.INI (production and test host, the CA to trust) and keeps it running until
Ctrl+C. Every `put` is answered "File ricevuto con successo"; every `get` brings an outcome file
whose registration line is accepted (or rejected with --outcome rejected). Start the program
(scripts/run.sh) after this script: it reads the INI once at start.

It also leaves a certificate file for integrated signing, FAKE_DOGANE/firma.pfx with the password
"prova", issued by the same test CA: choose it in "Impostazioni della Firma digitale" (method
certificate file) to sign without a smartcard.
"""

import argparse
import base64
import configparser
import json
import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FAKE = ROOT / "tests" / "customs" / "customs_fake.py"
PFX_PASSWORD = "prova"


def openssl(*arguments):
    subprocess.run(["openssl", *map(str, arguments)], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(folder):
    """A test CA, the fake's server certificate for localhost and a signing certificate file."""
    folder.mkdir(parents=True, exist_ok=True)
    ca_key, ca = folder / "ca-key.pem", folder / "ca.pem"
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "30",
            "-subj", "/CN=QUERNALDO CA di prova", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-keyout", ca_key, "-out", ca)
    (folder / "server.ext").write_text("subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
    openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-subj", "/CN=localhost", "-keyout", folder / "server-key.pem", "-out", folder / "server.csr")
    openssl("x509", "-req", "-in", folder / "server.csr", "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
            "-days", "30", "-extfile", folder / "server.ext", "-out", folder / "server.pem")
    (folder / "firma.ext").write_text("[leaf]\nbasicConstraints=critical,CA:false\n"
                                      "keyUsage=critical,digitalSignature,nonRepudiation\n")
    openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Birrificio di prova",
            "-keyout", folder / "firma-key.pem", "-out", folder / "firma.csr")
    openssl("x509", "-req", "-in", folder / "firma.csr", "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
            "-days", "30", "-extfile", folder / "firma.ext", "-extensions", "leaf", "-out", folder / "firma.pem")
    openssl("pkcs12", "-export", "-inkey", folder / "firma-key.pem", "-in", folder / "firma.pem",
            "-passout", f"pass:{PFX_PASSWORD}", "-out", folder / "firma.pfx")
    for name in ("ca-key.pem", "server-key.pem", "firma-key.pem", "firma.pfx"):
        os.chmod(folder / name, 0o600)
    return ca


def outcome_file(accepted):
    """An outcome of the customs agency: a registration line, "0" in column 43 when accepted."""
    line = "ALCOMBIT00ABC00001A".ljust(27) + "202400000000001" + ("0" if accepted else "1")
    return (line + "\r\n S FLUSSO DI PROVA DEL SERVIZIO LOCALE\r\n").encode("ascii")


def point_program_at(ini_path, host, ca):
    ini = configparser.ConfigParser(interpolation=None)
    ini.optionxform = str  # the program's keys keep their letter case
    if ini_path.exists():
        ini.read(ini_path, encoding="utf-8")
    for section in ("Indirizzi", "Sicurezza"):
        if not ini.has_section(section):
            ini.add_section(section)
    ini["Indirizzi"]["CustomsServiceProductionHost"] = host
    ini["Indirizzi"]["CustomsServiceTestHost"] = host
    ini["Sicurezza"]["CaFile"] = str(ca)
    ini_path.parent.mkdir(parents=True, exist_ok=True)
    with open(ini_path, "w", encoding="utf-8") as out:
        ini.write(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", nargs="?", default=os.environ.get("QUERNALDO_FOLDER", str(ROOT / "data")))
    parser.add_argument("--outcome", choices=("accepted", "rejected"), default="accepted")
    args = parser.parse_args()

    program_folder = pathlib.Path(args.folder).resolve()
    fake_folder = program_folder / "FAKE_DOGANE"
    ca = make_certificates(fake_folder)
    script = {
        "put": [{"kind": "return", "text": "File ricevuto con successo"}],
        "get": [{"kind": "attachment", "text": "",
                 "data": base64.b64encode(outcome_file(args.outcome == "accepted")).decode("ascii"),
                 "encoding": "binary", "attachment_first": False}],
    }
    (fake_folder / "script.json").write_text(json.dumps(script))
    received = fake_folder / "ricevuti"
    received.mkdir(exist_ok=True)

    fake = subprocess.Popen([sys.executable, str(FAKE), "--script", str(fake_folder / "script.json"),
                             "--record", str(received), "--tls", str(fake_folder / "server.pem"),
                             str(fake_folder / "server-key.pem"), "--max-requests", "100000",
                             "--lifetime", str(7 * 24 * 3600)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    port = fake.stdout.readline().strip()
    if not port.isdigit():
        fake.kill()
        sys.exit("the customs fake did not start")
    host = f"localhost:{port}"
    point_program_at(program_folder / "DATI_GEN" / "QUERNALDO.INI", host, ca)

    print(f"Servizio doganale di prova su https://{host} (esito: {args.outcome})")
    print(f"  QUERNALDO.INI aggiornato in {program_folder / 'DATI_GEN'}; avviare ora scripts/run.sh")
    print(f"  certificato di firma: {fake_folder / 'firma.pfx'} (password \"{PFX_PASSWORD}\")")
    print(f"  richieste ricevute: {received}")
    print("Ctrl+C per fermarlo.")
    try:
        fake.wait()
    except KeyboardInterrupt:
        pass
    finally:
        if fake.poll() is None:
            fake.stdin.close()  # the fake stops when its stdin closes (as it does when this script dies)
            fake.wait(timeout=10)


if __name__ == "__main__":
    main()
