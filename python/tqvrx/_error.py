"""The exception of a failing library call."""


class Error(Exception):
    """A TqVRX call returned a result code other than 0.

    ``code`` is the library's result code and ``text`` the sentence that
    VRXResultText gives for it (TqVRXText.h); ``where`` names the call.
    """

    def __init__(self, code, text, where=""):
        self.code = int(code)
        self.text = text
        self.where = where
        prefix = f"{where}: " if where else ""
        super().__init__(f"{prefix}{text} (result {self.code})")
