qtractor_checks() { :; }
