"""The demo school's own certificate authority and the server certificates it
issues. Made on the first run into the data folder and reused afterwards; the
private keys never leave that folder (mode 600)."""

import datetime
import ipaddress
import os

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

VALID_DAYS = 3650


def _write_private(path, data):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as out:
        out.write(data)
    os.chmod(path, 0o600)


def _write_public(path, data):
    with open(path, "wb") as out:
        out.write(data)


def _key_bytes(key):
    return key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                             serialization.NoEncryption())


def _name(common_name):
    return x509.Name([x509.NameAttribute(NameOID.ORGANIZATION_NAME, "LUMO demo school"),
                      x509.NameAttribute(NameOID.COMMON_NAME, common_name)])


def _validity(builder):
    now = datetime.datetime.now(datetime.timezone.utc)
    return builder.not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(
        now + datetime.timedelta(days=VALID_DAYS))


class CertificateAuthority:
    """ca/ca.pem and ca/ca.key in the data folder; issues server certificates."""

    def __init__(self, folder):
        self.folder = os.path.join(folder, "ca")
        self.cert_path = os.path.join(self.folder, "ca.pem")
        self.key_path = os.path.join(self.folder, "ca.key")
        if not (os.path.exists(self.cert_path) and os.path.exists(self.key_path)):
            self._create()
        with open(self.key_path, "rb") as f:
            self._key = serialization.load_pem_private_key(f.read(), password=None)
        with open(self.cert_path, "rb") as f:
            self._cert = x509.load_pem_x509_certificate(f.read())

    def _create(self):
        os.makedirs(self.folder, mode=0o700, exist_ok=True)
        key = ec.generate_private_key(ec.SECP256R1())
        name = _name("LUMO demo school CA")
        builder = _validity(x509.CertificateBuilder().subject_name(name).issuer_name(name)
                            .public_key(key.public_key()).serial_number(x509.random_serial_number()))
        builder = builder.add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
        builder = builder.add_extension(
            x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True, content_commitment=False,
                          key_encipherment=False, data_encipherment=False, key_agreement=False,
                          encipher_only=False, decipher_only=False), critical=True)
        builder = builder.add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), critical=False)
        cert = builder.sign(key, hashes.SHA256())
        _write_private(self.key_path, _key_bytes(key))
        _write_public(self.cert_path, cert.public_bytes(serialization.Encoding.PEM))

    def server_certificate(self, stem, dns_names, ip_addresses=()):
        """<stem>.pem / <stem>.key for the names, issued once; returns both paths.
        A certificate whose names differ from the ones asked for is issued anew."""
        cert_path, key_path = stem + ".pem", stem + ".key"
        wanted = sorted(dns_names) + sorted(ip_addresses)
        if os.path.exists(cert_path) and os.path.exists(key_path) and self._names_of(cert_path) == wanted:
            return cert_path, key_path
        key = ec.generate_private_key(ec.SECP256R1())
        alt = [x509.DNSName(n) for n in dns_names] + [x509.IPAddress(ipaddress.ip_address(a)) for a in ip_addresses]
        builder = _validity(x509.CertificateBuilder().subject_name(_name(dns_names[0]))
                            .issuer_name(self._cert.subject).public_key(key.public_key())
                            .serial_number(x509.random_serial_number()))
        builder = builder.add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
        builder = builder.add_extension(x509.SubjectAlternativeName(alt), critical=False)
        builder = builder.add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
        builder = builder.add_extension(
            x509.AuthorityKeyIdentifier.from_issuer_public_key(self._key.public_key()), critical=False)
        cert = builder.sign(self._key, hashes.SHA256())
        _write_private(key_path, _key_bytes(key))
        _write_public(cert_path, cert.public_bytes(serialization.Encoding.PEM))
        return cert_path, key_path

    @staticmethod
    def _names_of(cert_path):
        with open(cert_path, "rb") as f:
            cert = x509.load_pem_x509_certificate(f.read())
        try:
            alt = cert.extensions.get_extension_for_class(x509.SubjectAlternativeName).value
        except x509.ExtensionNotFound:
            return []
        return sorted(alt.get_values_for_type(x509.DNSName)) + sorted(
            str(a) for a in alt.get_values_for_type(x509.IPAddress))
