"""The demo school's web API service and what it keeps."""
