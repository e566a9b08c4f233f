#!/usr/bin/python3
"""Makes the certificates of the TLS tests in a folder: a CA (ca.pem) and,
each as a certificate followed by its key, a server certificate for
localhost signed by the CA (localhost.pem), one for another name
(wrong-name.pem), an expired one (expired.pem) and a self-signed one
(self-signed.pem). Prints NAME=SHA-256 of each server's public key
(SubjectPublicKeyInfo, hexadecimal), the value ChaveServidor pins."""
import datetime
import hashlib
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

folder = sys.argv[1]
now = datetime.datetime.now(datetime.timezone.utc)
day = datetime.timedelta(days=1)


def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def certificate(subject, key, issuer, issuer_key, dns, start, end, ca=False):
    builder = (x509.CertificateBuilder().subject_name(name(subject)).issuer_name(name(issuer))
               .public_key(key.public_key()).serial_number(x509.random_serial_number())
               .not_valid_before(start).not_valid_after(end)
               .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
    if dns:
        builder = builder.add_extension(x509.SubjectAlternativeName([x509.DNSName(dns)]), critical=False)
    if ca:
        builder = builder.add_extension(
            x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                          data_encipherment=False, key_agreement=False, key_cert_sign=True,
                          crl_sign=True, encipher_only=False, decipher_only=False), critical=True)
    return builder.sign(issuer_key, hashes.SHA256())


def pem(cert):
    return cert.public_bytes(serialization.Encoding.PEM)


def key_pem(key):
    return key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                             serialization.NoEncryption())


def pin(key):
    der = key.public_key().public_bytes(serialization.Encoding.DER,
                                        serialization.PublicFormat.SubjectPublicKeyInfo)
    return hashlib.sha256(der).hexdigest()


ca_key = ec.generate_private_key(ec.SECP256R1())
ca = certificate("ATV test CA", ca_key, "ATV test CA", ca_key, None, now - day, now + 30 * day, ca=True)
with open(f"{folder}/ca.pem", "wb") as f:
    f.write(pem(ca))

servers = {
    "localhost": ("localhost", now - day, now + 30 * day, False),
    "wrong-name": ("update.example.invalid", now - day, now + 30 * day, False),
    "expired": ("localhost", now - 30 * day, now - day, False),
    "self-signed": ("localhost", now - day, now + 30 * day, True),
}
for file, (dns, start, end, own) in servers.items():
    key = ec.generate_private_key(ec.SECP256R1())
    cert = certificate(dns, key, dns if own else "ATV test CA", key if own else ca_key, dns, start, end)
    with open(f"{folder}/{file}.pem", "wb") as f:
        f.write(pem(cert) + key_pem(key))
    print(f"{file}={pin(key)}")
