#!/usr/bin/env bash
# Points the web tree at a deployment: sets siteUrl and apiUrl in web/config.js
# and the host name in the footer of web/index.html. Run it in the checkout a
# maker builds and publishes from, before building (the Launcher carries web/).
#
#   scripts/configure-site.sh https://contractor.example.com/ [API_URL]
#
# API_URL defaults to api.php at the site's root, where deploy/nginx-movra.conf
# puts the account service.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
WEB="${MOVRA_WEB:-$ROOT/web}"

url_pattern='^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/-]*)?$'
usage() { echo "usage: $0 SITE_URL [API_URL]   (http:// or https:// addresses)" >&2; exit 2; }
[ $# -ge 1 ] && [ $# -le 2 ] || usage
site="$1"
[[ "$site" =~ $url_pattern ]] || usage
case "$site" in */) ;; *) site="$site/" ;; esac
api="${2:-${site}api.php}"
[[ "$api" =~ $url_pattern ]] || usage
host="${site#*://}"
host="${host%%/*}"

# The patterns above leave no character that sed or JavaScript would read specially.
sed -i -E "s#^(  siteUrl: )\"[^\"]*\",#\1\"$site\",#; s#^(  apiUrl: )\"[^\"]*\",#\1\"$api\",#" "$WEB/config.js"
sed -i -E "s#(<div class=\"footerline\"><span>Vantrel • )[^<]*(</span>)#\1$host\2#" "$WEB/index.html"
grep -q "siteUrl: \"$site\"" "$WEB/config.js" && grep -q "apiUrl: \"$api\"" "$WEB/config.js" \
    && grep -q "Vantrel • $host<" "$WEB/index.html" || { echo "$0: web/config.js or web/index.html has another form than expected" >&2; exit 1; }
echo "siteUrl $site, apiUrl $api, footer $host"
echo "Allow the site's origin in the service: MOVRA_ACCOUNTS_ORIGINS=${site%%://*}://$host,http://127.0.0.1:19744"
