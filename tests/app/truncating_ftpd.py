# An FTP server (pyftpdlib) that sends only the first half of one file and
# then answers "426 Connection closed; transfer aborted.", as a server does
# when the connection breaks mid-transfer. Real servers won't do that on
# demand, so the update run's handling of a cut package is tested here.
# Usage: truncating_ftpd.py ROOT USER PASSWORD FILE_NAME
# Prints "PORT <n>" once it listens on 127.0.0.1.
import os
import sys
import tempfile

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, cut_name = sys.argv[1:5]
parts = tempfile.mkdtemp()
cut_copy = os.path.join(parts, cut_name)


class CuttingDTPHandler(DTPHandler):
    def close(self):
        if not self._closed and self.file_obj is not None and self.file_obj.name == cut_copy:
            self._resp = ("426 Connection closed; transfer aborted.", lambda *a, **k: None)
        super().close()


class CuttingFTPHandler(FTPHandler):
    dtp_handler = CuttingDTPHandler

    def ftp_RETR(self, file):
        if os.path.basename(file) == cut_name:
            with open(file, "rb") as whole:
                data = whole.read()
            with open(cut_copy, "wb") as half:
                half.write(data[: len(data) // 2])
            file = cut_copy
        return super().ftp_RETR(file)


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
CuttingFTPHandler.authorizer = authorizer
CuttingFTPHandler.permit_foreign_addresses = False
server = FTPServer(("127.0.0.1", 0), CuttingFTPHandler)
print("PORT %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever()
