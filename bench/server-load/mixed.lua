-- Mixed load: mostly reads, some publication changes and new clients.
local token = os.getenv("VORAK_TOKEN")
local user = os.getenv("VORAK_USER")
local knives = {}
for id in string.gmatch(os.getenv("VORAK_KNIVES") or "", "%S+") do table.insert(knives, id) end
local headers = { ["Authorization"] = token, ["Content-Type"] = "application/json" }
local counter = 0

request = function()
    counter = counter + 1
    local pick = counter % 20
    if pick < 12 then
        return wrk.format("GET", "/knifes/" .. user, headers)
    elseif pick < 14 then
        return wrk.format("GET", "/classifications", headers)
    elseif pick < 15 then
        return wrk.format("GET", "/store-profile/me", headers)
    elseif pick < 16 then
        return wrk.format("GET", "/clients/" .. user, headers)
    elseif pick < 18 then
        local id = knives[(counter % #knives) + 1]
        local action = (counter % 40 < 20) and "/publish" or "/unpublish"
        return wrk.format("PUT", "/knives/" .. id .. action, headers, "{\"isPublic\":true,\"showPrice\":true}")
    elseif pick < 19 then
        return wrk.format("POST", "/clients/" .. user, headers,
            "{\"firstName\":\"Cliente\",\"lastName\":\"" .. counter .. "\",\"city\":\"Itu\"}")
    else
        return wrk.format("GET", "/public/catalog-config")
    end
end

function done(summary, latency, requests)
    io.write(string.format("non-2xx answers: %d, socket errors: %d/%d/%d/%d\n", summary.errors.status,
        summary.errors.connect, summary.errors.read, summary.errors.write, summary.errors.timeout))
end
