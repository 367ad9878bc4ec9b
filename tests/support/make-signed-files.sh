#!/bin/sh
# Makes the signed test programs, never committed: a test root (which the
# tests trust in the prefix), a code-signing certificate from it, an expired
# one, one from a root no one trusts; then a program with a version resource
# signed by each, one changed after signing, one plain and unsigned, and a
# signed one of 1 MB.
# Usage: make-signed-files.sh OUT_DIR VERSIONED_EXE PLAIN_EXE
set -eu
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
out=$1
versioned=$(absolute "$2")
plain=$(absolute "$3")
rm -rf "$out"
mkdir -p "$out"
cd "$out"
cat > ca.cnf <<'CNF'
[ca]
default_ca = test
[test]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
x509_extensions = signing
unique_subject = no
[any]
commonName = supplied
[signing]
basicConstraints = CA:FALSE
keyUsage = digitalSignature
extendedKeyUsage = codeSigning
CNF
: > index.txt
echo 1000 > serial

root() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.crt" -days 3650 \
    -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

# signer NAME COMMON_NAME ROOT [START END]
signer() {
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$2" 2>/dev/null
  if [ $# -ge 5 ]; then
    openssl ca -batch -config ca.cnf -cert "$3.crt" -keyfile "$3.key" -in "$1.csr" -out "$1.crt" \
      -startdate "$4" -enddate "$5" 2>/dev/null
  else
    openssl ca -batch -config ca.cnf -cert "$3.crt" -keyfile "$3.key" -in "$1.csr" -out "$1.crt" \
      -days 3650 2>/dev/null
  fi
}

sign() {
  osslsigncode sign -certs "$1.crt" -key "$1.key" -h sha256 -n "Pellaro test" \
    -in "$versioned" -out "$2" >/dev/null
}

root root "Pellaro Test Root"
root stranger "Pellaro Untrusted Root"
signer trusted "Pellaro Test Signer" root
signer expired "Pellaro Expired Signer" root 20200101000000Z 20210101000000Z
signer untrusted "Pellaro Stranger Signer" stranger
openssl x509 -in root.crt -outform DER -out root.der
sign trusted signed.exe
sign expired expired.exe
sign untrusted untrusted.exe
cp signed.exe tampered.exe
# Two bytes of the code changed after signing.
printf 'PT' | dd of=tampered.exe bs=1 seek=1536 conv=notrunc 2>/dev/null
cp "$plain" unsigned.exe
# A program of 1 MB, signed, for the benchmark.
cp "$versioned" big-unsigned.exe
head -c 1048576 /dev/zero | tr '\0' 'P' >> big-unsigned.exe
osslsigncode sign -certs trusted.crt -key trusted.key -h sha256 -n "Pellaro test" \
  -in big-unsigned.exe -out big.exe >/dev/null
