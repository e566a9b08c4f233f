# An FTP server (pyftpdlib) that fails one file the way a broken connection
# or a hung server does, which real servers won't do on demand:
#   cut    sends the first half, then "426 Connection closed; transfer aborted."
#   stall  never answers the RETR of that file
# Usage: faulty_ftpd.py ROOT USER PASSWORD MODE FILE_NAME
# Prints "PORT <n>" once it listens on 127.0.0.1.
import os
import sys
import tempfile

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, mode, fault_name = sys.argv[1:6]
parts = tempfile.mkdtemp()
cut_copy = os.path.join(parts, fault_name)


class CuttingDTPHandler(DTPHandler):
    def close(self):
        if not self._closed and self.file_obj is not None and self.file_obj.name == cut_copy:
            self._resp = ("426 Connection closed; transfer aborted.", lambda *a, **k: None)
        super().close()


class FaultyFTPHandler(FTPHandler):
    dtp_handler = CuttingDTPHandler

    def ftp_RETR(self, file):
        if os.path.basename(file) != fault_name:
            return super().ftp_RETR(file)
        if mode == "stall":
            return None
        with open(file, "rb") as whole:
            data = whole.read()
        with open(cut_copy, "wb") as half:
            half.write(data[: len(data) // 2])
        return super().ftp_RETR(cut_copy)


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
FaultyFTPHandler.authorizer = authorizer
FaultyFTPHandler.permit_foreign_addresses = False
server = FTPServer(("127.0.0.1", 0), FaultyFTPHandler)
print("PORT %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever()
